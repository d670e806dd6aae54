// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/boxes.h"
#include "shell/storemessages.h"
#include "store/storeerror.h"

#include <exception>
#include <new>

// The numbers of the run-time error message for failures that come from no
// engine and so bring no number of their own.
namespace RunTimeError {
constexpr int OutOfMemory = 7;
constexpr int Failed = 5; // any other failure; its own words say what
} // namespace RunTimeError

// Every handler runs through here. A failure stops the handler where it
// happened and shows the run-time error message with its number, its cause
// and what became of the user's work while doing `activity`; the program then
// goes on, with every window and what the user typed as it was. Nothing is
// half-written: each store change is one statement or one transaction.
// Returns false when the handler failed.
template<typename Handler> bool runHandler(Activity activity, Handler &&handler)
{
    try {
        handler();
        return true;
    } catch (const StoreError &error) {
        boxes().runtimeError(error.number(), failureMessage(activity, error));
    } catch (const std::bad_alloc &) {
        boxes().runtimeError(RunTimeError::OutOfMemory,
                             failureMessage(activity, QStringLiteral("内存不足。"), QStringLiteral("std::bad_alloc")));
    } catch (const std::exception &error) {
        boxes().runtimeError(
            RunTimeError::Failed,
            failureMessage(activity, QStringLiteral("程序出错了。"), QString::fromLocal8Bit(error.what())));
    }
    return false;
}
