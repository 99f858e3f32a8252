// The HTTP client's parsers on arbitrary bytes: response heads, forms, URLs, Content-Range,
// cookie files, MIME globs and gzip bodies. None may crash or read outside its input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/content_range.h"
#include "net/content_type.h"
#include "net/cookie_store.h"
#include "net/gzip_inflate.h"
#include "net/http_data_header.h"
#include "net/http_data_sub.h"
#include "net/http_url.h"
#include "net/proxy_setting.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    zv::net::CHttpDataHeader head;
    head.Parse(text, false);
    head.Parse(text, true);
    const std::string written = head.Write(&head);
    (void)head.FindNoCase("content-length");
    zv::net::CHttpDataSub form;
    form.Parse(text, false);
    (void)form.Write();
    (void)zv::net::DecodeFormText(text);
    const zv::net::HttpUrl url = zv::net::ParseHttpUrl(text);
    (void)zv::net::ParseContentRange(text);
    (void)zv::net::SelectProxy(text, size % 2 == 0);
    (void)zv::net::CookieFromText(text, url, 1000);
    (void)zv::net::RewriteOdMarker(std::string(text), 1);
    (void)zv::net::ContentTypeFromGlobs(text, "a.txt");
    (void)zv::net::GunzipBounded(text, 1 << 20);
    return 0;
}
