/*
 * Builds the out-of-range message; index 7 gives "List index out of bounds (7)".
 */
#include "model/Errors.h"

EIndexOutOfRange::EIndexOutOfRange(long long index)
    : EBrixError("List index out of bounds (" + std::to_string(index) + ")")
{ }
