#pragma once

#include "drawing/QivSpline.h"

/**
 * The curve of an aggregation link: whichever end is not placed on the sheet is drawn at the
 * aggregation note that stands for the sheet it lives on.
 */
class TAggSpline : public TQivSpline
{
public:
    void Build(TNoteItem *aggregationNote, TLinkItem *link, TSheetItem *sheet);

    TNoteItem *AggregateNote = nullptr;
};
