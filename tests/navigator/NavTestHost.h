#pragma once

#include "NavTreeFill.h"
#include "QuietPlatform.h"

#include "model/Container.h"
#include "model/Errors.h"
#include "model/ModelHost.h"
#include "navigator/Navigator.h"
#include "platform/DialogService.h"
#include "platform/Settings.h"
#include "platform/ShellService.h"
#include "properties/PropertyForm.h"
#include "widgets/NavigatorHost.h"
#include "widgets/PropertyHost.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>
#include <memory>
#include <stdexcept>
#include <vector>

/** Stands in for the main window: forwards new items to the navigator, records the rest. */
struct FakeNavHost : TNavigatorHost, TItemAddedObserver, TPropertyHost
{
    /* Not owned, and null until the form exists: the form takes the host in its constructor, so
       the link back can be set just afterwards. */
    TNavForm *navigator = nullptr;
    int syncs = 0;
    int fits = 0;
    int closeAll = 0;
    int suspends = 0;
    int resumes = 0;
    bool failOpen = false;
    /** The window's code breaks (a fault of the program, not of memory). */
    bool breakOpen = false;
    /** Off: the navigator learns of new items only through the project's change notices. */
    bool forwardNewItems = true;
    std::vector<TSheetItem *> opened;
    std::vector<TSheetItem *> openSheets;
    std::vector<std::unique_ptr<QWidget>> children;
    QList<QWidget *> fronted;

    void RefreshNavigators(TPoolItem *item) override
    {
        if (navigator && forwardNewItems)
            navigator->Refresh(item, false);
    }
    void SyncSheetWindows() override { ++syncs; }
    bool IsSheetOpen(const TSheetItem *sheet) override
    {
        for (TSheetItem *open : openSheets)
            if (open == sheet)
                return true;
        return false;
    }
    QWidget *OpenSheetWindow(QWidget *, TContainer *, TSheetItem *sheet) override
    {
        /* Both failures come before the sheet is recorded, so a refused open leaves opened,
           openSheets and children as they were. */
        if (failOpen)
            throw std::runtime_error("out of windows");
        if (breakOpen)
            throw EInternalError("TDrawSheet: Members not initialized...");
        opened.push_back(sheet);
        openSheets.push_back(sheet);
        return AddChild(QString::fromStdString(sheet->Caption()));
    }
    void FitToScreen() override { ++fits; }
    void SetDrawingSuspended(bool suspended) override { ++(suspended ? suspends : resumes); }
    QList<QWidget *> MdiChildren() override
    {
        QList<QWidget *> list;
        for (auto &child : children)
            list.append(child.get());
        return list;
    }
    void BringToFront(QWidget *child) override { fronted.append(child); }
    void CloseSheetWindows() override
    {
        ++closeAll;
        /* IsSheetOpen answers false from here on, while the widgets in children and the record in
           opened stay. */
        openSheets.clear();
    }
    QWidget *MainWindow() override { return nullptr; }
    int MainClientHeight() override { return 700; }
    int MainToolBarHeight() override { return 30; }

    QWidget *AddChild(const QString &title)
    {
        children.push_back(std::make_unique<QWidget>());
        children.back()->setWindowTitle(title);
        return children.back().get();
    }
};

/** A list of texts written as plain literals. */
inline QStringList Lines(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

/** Every node under parent as "text/image" lines, depth-first, indented by level. */
inline QStringList DumpTree(TNavTreeNode *parent, int depth = 0)
{
    QStringList lines;
    for (int i = 0; i < parent->childCount(); ++i) {
        auto *node = static_cast<TNavTreeNode *>(parent->child(i));
        lines << QString(depth * 2, QLatin1Char(' ')) + node->text(0) + QLatin1Char('/')
                + QString::number(node->ImageIndex());
        lines << DumpTree(node, depth + 1);
    }
    return lines;
}

inline QString FixturePath()
{
    return QStringLiteral(BRIX_FIXTURES "/navigator/Ideas.brx");
}

/** The fixture project opened from its files. */
inline std::unique_ptr<TContainer> OpenFixture(TItemAddedObserver *observer = nullptr)
{
    auto project = std::make_unique<TContainer>();
    project->Open(FixturePath().toStdString());
    project->FileName = FixturePath().toStdString();
    project->SetModified(false);
    /* Attached last, so the observer hears nothing of the items that loading creates. It is not
       owned and has to outlive the project. */
    project->Observer = observer;
    return project;
}

/** The child of parent with the text, or nullptr. */
inline TNavTreeNode *ChildNamed(TNavTreeNode *parent, const char *name)
{
    const QString text = QString::fromUtf8(name);
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return static_cast<TNavTreeNode *>(parent->child(i));
    return nullptr;
}

/**
 * Installs a test's own settings file, scripted dialogs and recording shell, and shows a
 * navigator over a fake main window.
 */
inline void setUpNavigator(const QString &settingsFile, ScriptedDialogService &dialogs,
    RecordingShellService &shell, std::unique_ptr<FakeNavHost> &host,
    std::unique_ptr<TNavForm> &nav)
{
    Settings::setFileName(settingsFile);
    dialogs.clear();
    DialogService::setInstance(&dialogs);
    shell.clear();
    ShellService::setInstance(&shell);
    host = std::make_unique<FakeNavHost>();
    TPropertyFrm::SetHost(host.get());
    nav = std::make_unique<TNavForm>(host.get());
    host->navigator = nav.get();
    nav->resize(800, 500);
    nav->show();
}

/** Takes it all down again: the navigator first, then its project and the fake main window. */
inline void tearDownNavigator(std::unique_ptr<FakeNavHost> &host, std::unique_ptr<TNavForm> &nav,
    std::unique_ptr<TContainer> &project)
{
    nav.reset();
    project.reset();
    host.reset();
    TPropertyFrm::SetHost(nullptr);
    DialogService::setInstance(nullptr);
    ShellService::setInstance(nullptr);
    Settings::resetFileName();
}
