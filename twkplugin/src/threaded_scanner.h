// The background scanner: one worker thread that reads files for names, fed and drained by queues.
#pragma once

#include "kolv/src/util/channel.h"
#include "kolv/src/util/result.h"
#include "twkcommon/src/search/ref.h"
#include "twkcommon/src/search/ref_info.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace twk {

// A request to the worker.
struct ScanMessageType {
    // A full scan.
    struct Initial {
        std::filesystem::path xplane_system_path;
        std::vector<std::filesystem::path> plugin_paths;
        std::vector<std::filesystem::path> additional_paths;
        // Also the scripts of the other script plug-ins (the deep scan preference).
        bool scripts = false;
    };
    // A scan of the user's aircraft, given by its .acf file.
    struct Aircraft {
        std::filesystem::path acf_path;
        // Every depth of the aircraft folder, not only its few fixed folders.
        bool deep = true;
    };
    struct Quit {};

    std::variant<Initial, Aircraft, Quit> request;
};

// Where a batch of names came from.
struct ScanResultSource {
    struct File {
        std::filesystem::path path;
    };
    struct IgnoreList {
        std::filesystem::path path;
    };
    // Names built into the plug-in.
    struct Internal {};

    std::variant<File, IgnoreList, Internal> origin;
};

// One batch of names sent back to the main thread.
struct ResultsMessageType {
    ScanResultSource source;
    std::vector<std::string> names;
    RefSource ref_source;
    // What DataRefs.txt says about each name it lists, in the batch that read it.
    std::shared_ptr<const ListedInfo> listed_info = nullptr;
    // The last batch of an initial scan.
    bool initial_done = false;
    // The file the names came from as the windows name it: below the folder its kind is named
    // after (the aircraft's, Resources, FlyWithLua's, the simulator's); empty for no file.
    std::string shown_path = {};
};

// For the log: the variant's name and its fields.
std::string describe(const ScanMessageType& message);
std::string describe(const ScanResultSource& source);

class ThreadedScanner {
public:
    // Starts the worker thread.
    ThreadedScanner();
    // Asks a running aircraft scan to stop, sends Quit and waits for the worker to end.
    ~ThreadedScanner();
    ThreadedScanner(const ThreadedScanner&) = delete;
    ThreadedScanner& operator=(const ThreadedScanner&) = delete;

    // Asks the host for the loaded plug-ins and its folder and sends an Initial request.
    // Main thread only (host calls).
    void scan_initial(bool scripts = false);
    // Sends an Aircraft request for the user aircraft's .acf file.
    kolv::Result<void> scan_aircraft(std::filesystem::path acf_path, bool deep);
    // Queues any request; fails only when the worker is gone.
    kolv::Result<void> send_request(ScanMessageType message);

    // The next finished batch, without waiting; nothing when there is none.
    std::optional<ResultsMessageType> get_results();

private:
    kolv::Sender<ScanMessageType> requests;
    kolv::Receiver<ResultsMessageType> results;
    std::stop_source stop_;
    std::thread worker;
};

} // namespace twk
