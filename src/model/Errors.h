#pragma once

#include <stdexcept>
#include <string>

/**
 * Failures of the project model. Each carries the text shown to the user after the command's own
 * message; the kinds let callers tell a broken file from a broken program.
 */
class EBrixError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** A file could not be opened, read, created or written. */
class EInOutError : public EBrixError
{
public:
    using EBrixError::EBrixError;
};

/** A field that should hold a number does not. */
class EConvertError : public EBrixError
{
public:
    using EBrixError::EBrixError;
};

/** A list was asked for a position it does not have. */
class EIndexOutOfRange : public EBrixError
{
public:
    explicit EIndexOutOfRange(long long index);
    using EBrixError::EBrixError;
};

/** The program itself went wrong (misuse of an object); the text names where. */
class EInternalError : public EBrixError
{
public:
    using EBrixError::EBrixError;
};
