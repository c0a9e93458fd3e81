// The web server's life inside the plug-in: started and stopped with the "Web access" setting,
// fed by the frame, its refusals logged at most once a second.
#pragma once

#include "twkplugin/src/web/web_api.h"
#include "twkweb/src/server.h"

#include <memory>
#include <string>

namespace twk {

struct TWKPrefs;

// The port when the preferences give none: the simulator's own server has 8086 on X-Plane 12.
std::uint16_t default_web_port(int xp_version);
// A new random access token: 32 hexadecimal digits.
std::string new_web_token();

class WebService {
public:
    WebService(std::shared_ptr<RefRecords> refs, std::shared_ptr<Freezes> freezes,
               std::shared_ptr<Recorder> recorder, std::filesystem::path recordings);
    ~WebService();

    // Starts or stops the server as the preferences say (a token is made when there is none);
    // a failure to listen is logged and shown, and the server stays off.
    void apply(TWKPrefs& prefs);
    void stop();
    // Serves the assistants' endpoint or stops, without a restart.
    void set_mcp(bool on);
    bool running() const { return server_ != nullptr; }
    // The address clients use, or what went wrong; for the log and the menu's web window.
    const std::string& status() const { return status_; }
    // The page's address on this computer, with the token when one is needed.
    std::string page_url(const TWKPrefs& prefs) const;
    // The status with the local network's access, for the window.
    std::string describe(const TWKPrefs& prefs) const;

    // Handles waiting requests for at most about a millisecond, then pushes due updates.
    void run_frame(double clock);

private:
    void log_refusals(double clock);

    std::shared_ptr<RefRecords> refs_;
    std::shared_ptr<Freezes> freezes_;
    std::shared_ptr<Recorder> recorder_;
    std::filesystem::path recordings_;
    std::unique_ptr<twkweb::Server> server_;
    std::unique_ptr<WebApi> api_;
    std::string status_ = "Web access is off";
    double last_refusal_log_ = -1e9;
};

} // namespace twk
