#include "pipe/menu_pipe_server.h"

#include "base/encoding.h"
#include "base/little_endian.h"

namespace zv::pipe {

std::string MenuState::MenuXml() const {
    std::lock_guard lock(mutex_);
    return menuXml_;
}

void MenuState::SetMenuXml(std::string menuXml) {
    std::lock_guard lock(mutex_);
    menuXml_ = std::move(menuXml);
}

MenuConfig MenuState::Config() const {
    std::lock_guard lock(mutex_);
    return config_;
}

void MenuState::SetConfig(const MenuConfig& config) {
    std::lock_guard lock(mutex_);
    config_ = config;
}

std::string EncodeMenuAnswer(const std::string& menuXmlUtf8, const MenuConfig& config) {
    std::string text = base::Utf8ToGb18030(menuXmlUtf8);
    text.push_back('\0');
    std::string answer;
    base::AppendU32Le(answer, static_cast<uint32_t>(text.size()));
    answer += text;
    base::AppendU32Le(answer, static_cast<uint32_t>(MenuConfig::kSize));
    const auto record = config.Encode();
    answer.append(record.data(), record.size());
    return answer;
}

MenuPipeServer::MenuPipeServer(std::string pipeName, std::shared_ptr<const MenuState> state)
    : server_(std::move(pipeName), [state = std::move(state)](YPipe& client) {
          // One snapshot per answer; a client that stops reading early only ends its own
          // answer (the writes fail, the loop closes and waits for the next client).
          const std::string answer = EncodeMenuAnswer(state->MenuXml(), state->Config());
          client.Write(answer.data(), answer.size(), true);
      }) {}

}  // namespace zv::pipe
