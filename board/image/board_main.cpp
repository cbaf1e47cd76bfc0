#include "board/board.h"
#include "platform/uefi/image.h"

foyer::Status foyer::ImageMain(Handle image, SystemTable* systemTable) { return board::StartBoard(image, systemTable); }
