#pragma once
// The global shortcut on macOS: the Carbon hot-key service.
#include <memory>

#include "platform/HotKeyService.h"

std::unique_ptr<HotKeyService> makeMacHotKeyService();
