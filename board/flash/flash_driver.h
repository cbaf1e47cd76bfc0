#pragma once

// The board's flash driver: it publishes the board flash protocol, judges update packages by their signature, and
// programs the BIOS region of the flash part from one.
//
// The flash part holds, in sector 0, a record of what the region holds (model, version, date, length), and the region
// from sector 1 on. The record is written last, so that a part whose programming stopped midway says nothing.

#include "platform/uefi/types.h"

namespace foyer::board {

// The model and version the board left the factory with, which an unprogrammed part reports.
inline constexpr char kFactoryModel[] = "Lumen-K90-STX";
inline constexpr char kFactoryVersionMajor[] = "30";
inline constexpr char kFactoryVersionMinor[] = "01";
inline constexpr char kFactoryDate[] = "02/19/2024";

// Installs an instance on a handle of its own. The running board's instance describes what the flash part holds; the
// instance started from an update describes the package it last accepted.
Status InstallFlashDriver();

// The board's start: the instance for what the part holds, and a line that says what that is.
Status StartFlashDriver();

}  // namespace foyer::board
