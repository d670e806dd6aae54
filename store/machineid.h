// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// Which machine made a change of the diary: a random number made once per
// machine and kept in its state folder (MachineState) as `machine-id`, 16 hex
// digits, the owner's alone. It names the machine in the change record and
// in the marked line of a day both copies changed; it is no secret.
namespace MachineId {

// This machine's id, never 0: read from the state folder, or made there at
// its first use. Where the folder cannot be written (a home folder that is
// read-only), a number of this process's own stands in, so that a change of
// the diary never fails for it.
quint64 thisMachine();

// The id as a change's marked line names it: its first 8 hex digits.
QString shortName(quint64 id);

} // namespace MachineId
