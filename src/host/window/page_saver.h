#pragma once

#include "platform/page_saver.h"

namespace zv::host {

/// Saves web pages as MHTML with an off-screen WebKit view on the main thread (callers on other
/// threads wait while the main thread does it).
platform::PageSaverService& WebKitPageSaverService();

}  // namespace zv::host
