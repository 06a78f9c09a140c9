#pragma once

class TContainer;

/** Base of the views that look at one open project. */
class TView
{
public:
    explicit TView(TContainer *project)
        : Project(project)
    { }
    virtual ~TView() = default;

    /** The open project; not owned. */
    TContainer *Project;
};
