#pragma once

// A small project and a fake main window for the sheet window tests.

#include "QuietPlatform.h"

#include "drawing/QivSpline.h"
#include "model/Container.h"
#include "model/LinkItem.h"
#include "model/NoteItem.h"
#include "model/PosItem.h"
#include "model/RelationItem.h"
#include "model/SheetItem.h"
#include "platform/DialogService.h"
#include "sheets/SheetForm.h"
#include "widgets/DragObjects.h"
#include "widgets/SheetHost.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

/** Records what the sheet windows ask of the main window, and redraws them as it would. */
class FakeSheetHost : public TSheetHost
{
public:
    void RefreshNavigators(TPoolItem *) override { ++refreshes; }
    void SyncSheetWindows() override
    {
        ++syncs;
        for (const QPointer<TDrawSheet> &w : windows) {
            if (w)
                w->Redraw(false);
        }
    }
    void CommitNavigatorPage() override { ++commits; }
    void SelectZoomEntry(int index) override { zoomEntries.push_back(index); }
    bool IsNavigatorOrPropertyWindow(const QObject *form) const override
    {
        return form && form == navigator;
    }
    bool IsNoteWindowVisible(TDrawSheet *) const override { return noteWindowVisible; }
    void ShowNoteWindow(TDrawSheet *, TNoteItem *note) override { notesShown.push_back(note); }
    void ShowInNoteWindow(TDrawSheet *, TNoteItem *note) override
    {
        notesShownQuietly.push_back(note);
    }
    void ShowSheetWindow(TDrawSheet *, TSheetItem *sheet) override { sheetsShown.push_back(sheet); }

    std::vector<QPointer<TDrawSheet>> windows;
    const QObject *navigator = nullptr;
    bool noteWindowVisible = false;
    int refreshes = 0;
    int syncs = 0;
    int commits = 0;
    std::vector<int> zoomEntries;
    std::vector<TNoteItem *> notesShown; // brought to the front
    std::vector<TNoteItem *> notesShownQuietly; // the keyboard stays on the sheet
    std::vector<TSheetItem *> sheetsShown;
};

/** A project with one sheet (100 % zoom) and helpers to place notes and link them. */
struct SheetProject
{
    explicit SheetProject(int32_t width = 2000, int32_t height = 1500)
    {
        TSheet record = DefaultSheet;
        record.Caption = "Plan";
        record.Width = width;
        record.Height = height;
        record.Zoom = 100;
        sheet = project.NewSheet(record);
    }

    TNoteItem *note(const std::string &caption, int32_t x, int32_t y, int32_t w = 80,
        int32_t h = 50, TSheetItem *on = nullptr)
    {
        TNote record = DefaultNote;
        record.Caption = caption;
        record.Width = w;
        record.Height = h;
        TNoteItem *n = project.NewNote(record);
        project.PlaceNote(n, on ? on : sheet, x, y);
        return n;
    }

    TRelationItem *relation(const std::string &caption)
    {
        TRelation record = DefaultRelation;
        record.Caption = caption;
        return project.NewRelation(record);
    }

    TLinkItem *link(TNoteItem *from, TNoteItem *to, TRelationItem *type, int32_t lineStyle = 1)
    {
        TLink record = DefaultLink;
        record.Sheet = sheet;
        record.FromNote = from;
        record.ToNote = to;
        record.Relation = type;
        record.LineStyle = lineStyle;
        return project.NewLink(record);
    }

    TContainer project;
    TSheetItem *sheet = nullptr;
};

/** Real mouse events with an explicit button state, straight to the paint area. */
inline void SendMouse(QWidget *w, QEvent::Type type, QPoint p, Qt::MouseButton button,
    Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, buttons, mods);
    QCoreApplication::sendEvent(w, &event);
}

inline void Hover(QWidget *w, QPoint p)
{
    SendMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
}

inline void Press(QWidget *w, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    SendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
}

inline void DragTo(QWidget *w, QPoint p)
{
    SendMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
}

inline void Release(QWidget *w, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    SendMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
}

/** A plain click: hover, press, release at one point. */
inline void Click(QWidget *w, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    Hover(w, p);
    Press(w, p, mods);
    Release(w, p, mods);
}

/** Starts a drag of the note at p in the window: press on it and let it make its drag object. */
inline std::unique_ptr<TDragNotes> GrabNote(TDrawSheet *w, QPoint p)
{
    Hover(w->PB_Sheet, p);
    Press(w->PB_Sheet, p);
    return w->PB_SheetStartDrag();
}

/** The platform sends an enter before the first move. */
inline void EnterAt(QWidget *area, TDragNotes &drag, QPoint p)
{
    QDragEnterEvent enter(p, Qt::MoveAction, &drag, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &enter);
}

inline void DragOverTo(QWidget *area, TDragNotes &drag, QPoint p)
{
    QDragMoveEvent move(p, Qt::MoveAction, &drag, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &move);
}

inline void DropAt(QWidget *area, TDragNotes &drag, QPoint p)
{
    QDropEvent drop(QPointF(p), Qt::MoveAction, &drag, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &drop);
}

/**
 * What every sheet window test case starts with: scripted dialogs, the small project, a fake
 * main window, and the window under test once opened.
 */
class SheetWindowFixture
{
protected:
    void StartSuite()
    {
        quietOffscreenPlatform();
        DialogService::setInstance(&m_dialogs);
    }
    void StartCase()
    {
        m_dialogs.clear();
        m_p = std::make_unique<SheetProject>();
        m_host = std::make_unique<FakeSheetHost>();
    }
    void EndCase()
    {
        QCOMPARE(m_dialogs.unanswered(), 0);
        QVERIFY(m_dialogs.allAnswersUsed());
        delete m_window.data();
        m_host.reset();
        m_p.reset();
    }
    TDrawSheet *open(int width = 800, int height = 600)
    {
        auto *w = new TDrawSheet(m_host.get());
        m_window = w;
        m_host->windows.push_back(w);
        w->resize(width, height);
        w->OpenSheet(&m_p->project, m_p->sheet);
        w->show();
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("window not exposed");
        return w;
    }
    QWidget *area() { return m_window->PB_Sheet; }
    /** A point on the link's curve, in paint-area pixels at 100 %. */
    QPoint onCurve(TLinkItem *link)
    {
        TQivSpline spline;
        spline.Build(link, m_p->sheet);
        const TVertex v = spline.Evaluate(0.5f);
        return QPoint(qRound(v.x), qRound(v.y));
    }

    ScriptedDialogService m_dialogs;
    std::unique_ptr<SheetProject> m_p;
    std::unique_ptr<FakeSheetHost> m_host;
    QPointer<TDrawSheet> m_window;
};
