#pragma once

#include <string>

class TPoolItem;

/**
 * What the project model needs from the program around it. The model has no user interface: the
 * main window implements these and hands them to the container; tests use fakes.
 */

/** A progress bar with a minimum, a maximum and a position (the open and import steps 0..6). */
class TProgressIndicator
{
public:
    virtual ~TProgressIndicator() = default;
    virtual void SetMinimum(int value) = 0;
    virtual void SetMaximum(int value) = 0;
    virtual void SetPosition(int value) = 0;
};

/** Told about every note, sheet, relation type, attachment and position the container creates. */
class TItemAddedObserver
{
public:
    virtual ~TItemAddedObserver() = default;
    virtual void RefreshNavigators(TPoolItem *item) = 0;
};

/** Message boxes the model shows itself. Texts are Windows-1252 bytes. */
class TMessageSink
{
public:
    virtual ~TMessageSink() = default;
    /** A plain message with an OK button ("There are no relation types available..."). */
    virtual void ShowMessage(const std::string &text) = 0;
    /** An error message with the error icon and an OK button ("Error Creating Directory"). */
    virtual void ShowErrorMessage(const std::string &text) = 0;
};
