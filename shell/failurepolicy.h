// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxes.h"
#include "storeerror.h"
#include "storemessages.h"

#include <exception>

// Every handler runs through here. A failure stops the handler where it
// happened and shows the run-time error message with its number, its cause
// and what became of the user's work; the program then goes on, with every window and what the user
// typed as it was. Nothing is half-written: each store change is one statement.
// Returns false when the handler failed.
template<typename Handler>
bool runHandler(Handler &&handler)
{
    try {
        handler();
        return true;
    } catch (const StoreError &error) {
        boxes().runtimeError(error.number(), handlerFailureMessage(error));
    } catch (const std::bad_alloc &) {
        boxes().runtimeError(7, QStringLiteral("内存不足。"));
    } catch (const std::exception &error) {
        boxes().runtimeError(5, QString::fromLocal8Bit(error.what()));
    }
    return false;
}
