// Replies of the office server and the update server: a chunk reply is parsed, and an update
// check runs on the bytes as its reply. A check may never start an installer it did not
// download, and a chunk reply may never steer without its offset line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "transfer/web_upload.h"
#include "update/update_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const zv::transfer::UploadReply reply = zv::transfer::ParseUploadReply(bytes);
    if (reply.ok && bytes.find("\r\n") == std::string_view::npos) {
        std::abort();
    }

    zv::update::UpdateState state;
    state.SetUrl("http://127.0.0.1:9/update/u.php");
    zv::update::CheckEnvironment env;
    env.dataDirectory = "/nonexistent-zv-fuzz/";
    env.fetch = [bytes](const std::string&) { return std::optional<std::string>(bytes); };
    env.download = [](const std::string&, const std::string&, zv::net::ProgressSink&) {
        return 1;  // every download fails: nothing may be started
    };
    env.runInstaller = [](const std::string&) { std::abort(); };
    zv::update::RunUpdateCheck(state, env);
    return 0;
}
