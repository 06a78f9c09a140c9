#pragma once

#include "widgets/ItemRef.h"

#include <functional>

class QWidget;
class TContainer;
class TPropertyFrm;

/**
 * Opens floating property windows for items, as the lists do on a double-click. Each kind's
 * window registers its factory here; a kind without one gets a read-only caption window.
 */
namespace PropertyWindows {

/** Makes a window for item owned by owner, already floating and showing item (not yet shown). */
using Factory = std::function<TPropertyFrm *(QWidget *owner, TContainer *project, TItemRef item)>;

void SetFactory(TItemRef::Kind kind, Factory factory);

/**
 * A new floating window for a sheet, note or attachment, owned by owner and shown without
 * blocking; an aggregation note opens its sheet. Freed when closed. nullptr for anything else.
 */
TPropertyFrm *OpenFloating(QWidget *owner, TContainer *project, TItemRef item);

} // namespace PropertyWindows
