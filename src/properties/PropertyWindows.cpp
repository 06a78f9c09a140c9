/*
 * Chooses and shows the floating window for an item. SetFactory keeps one factory per kind, a
 * later one replacing the earlier, in a map that OpenFloating looks up. A kind without an entry,
 * or with an empty one, gets captionWindow.
 */
#include "properties/PropertyWindows.h"

#include "model/NoteItem.h"
#include "properties/CaptionProp.h"

#include <map>

namespace PropertyWindows {

namespace {

std::map<TItemRef::Kind, Factory> &factories()
{
    // Built on the first call, so a factory registered during static initialisation finds the map
    // ready.
    static std::map<TItemRef::Kind, Factory> map;
    return map;
}

TPropertyFrm *captionWindow(QWidget *owner, TContainer *project, TItemRef item)
{
    auto *window = new TCaptionPrp;
    window->MakeFloating(owner);
    window->Project = project;
    window->ShowItem(item);
    return window;
}

} // namespace

void SetFactory(TItemRef::Kind kind, Factory factory)
{
    factories()[kind] = std::move(factory);
}

TPropertyFrm *OpenFloating(QWidget *owner, TContainer *project, TItemRef item)
{
    // The sheet takes the note's place before the lookup, so the sheet's kind picks the factory.
    if (TNoteItem *note = item.Note(); note && note->IsAggregation()) {
        if (!note->Sheet())
            return nullptr;
        item = note->Sheet();
    }
    if (!item.IsItem())
        return nullptr;
    auto found = factories().find(item.kind());
    TPropertyFrm *window = found != factories().end() && found->second
        ? found->second(owner, project, item)
        : captionWindow(owner, project, item);
    if (!window)
        return nullptr;
    // Nobody keeps a reference to these windows, so closing may free them.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

} // namespace PropertyWindows
