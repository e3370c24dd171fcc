// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/sessions/sound_file_session.h"

#include "acoustics/sound_signal_file.h"
#include "app/sessions/signal_file_session.h"
#include "frame/application_state.h"

namespace k470::app {

Result<std::unique_ptr<Session>> OpenSoundFileSession(const SessionEnv& env, const std::string& path) {
    auto signal = acoustics::OpenSoundAsSignal(path, acoustics::LoadSoundFileOptions(env.frame.store()));
    if (!signal) return signal.error();
    auto session = SignalFileSession::OpenConverted(env, std::move(*signal));
    if (!session) return session.error();
    return std::unique_ptr<Session>(std::move(*session));
}

}  // namespace k470::app
