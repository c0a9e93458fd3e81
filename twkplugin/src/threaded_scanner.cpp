// The scanner's worker: requests in arrival order, one batch of names per file or list sent back.
#include "twkplugin/src/threaded_scanner.h"

#include "kolv/src/paths.h"
#include "kolv/src/sim/services.h"
#include "kolv/src/xplog.h"
#include "twkplugin/src/last_run.h"
#include "twkscan/src/aircraft.h"
#include "twkscan/src/file_scan.h"
#include "twkscan/src/fly_with_lua.h"
#include "twkscan/src/ignore_list.h"
#include "twkscan/src/internal_list.h"
#include "twkscan/src/list.h"
#include "twkscan/src/listed_info.h"
#include "twkscan/src/plugin.h"
#include "twkscan/src/xplane.h"

#include <exception>
#include <sstream>

namespace twk {

namespace {

namespace fs = std::filesystem;

// Two paths a and b give "[a, b]"; no paths give "[]".
std::string describe_paths(const std::vector<fs::path>& paths) {
    std::ostringstream text;
    text << '[';
    for (std::size_t i = 0; i < paths.size(); ++i)
        text << (i == 0 ? "" : ", ") << kolv::utf8_from_path(paths[i]);
    text << ']';
    return text.str();
}

// The path below base when it lies there, otherwise the whole path.
std::string shown_below(const fs::path& path, const fs::path& base) {
    // Purely textual, without touching the disk: "/X/Resources/plugins/a.txt" below "/X/Resources"
    // gives "plugins/a.txt".
    const fs::path relative = path.lexically_normal().lexically_relative(base.lexically_normal());
    // An empty result means that no relative path exists, and a leading ".." that the file lies
    // outside base. The emptiness test must come first, because begin() of an empty path cannot be
    // dereferenced.
    if (base.empty() || relative.empty() || *relative.begin() == "..")
        return kolv::utf8_from_path(path);
    // With "/" between the parts on every system, as the simulator writes its own paths.
    const std::u8string text = relative.generic_u8string();
    // u8string holds char8_t, which does not convert to std::string by itself, so the bytes are
    // copied over one by one.
    return std::string(text.begin(), text.end());
}

// Lives on the worker thread for as long as run_worker does. Each handle overload turns one
// request into batches, and all of them leave through the single-argument send.
class Worker {
public:
    Worker(kolv::Sender<ResultsMessageType> results, std::stop_token stop)
        : results_(std::move(results)), stop_(std::move(stop)) {}

    // The only request that passes the stop token on, so the destructor can cut it short. Names
    // are shown relative to the folder holding the .acf file.
    void handle(const ScanMessageType::Aircraft& aircraft) {
        for (FileScan& scan : scan_aircraft(aircraft.acf_path, aircraft.deep, stop_))
            send_file(std::move(scan), RefSource::Aircraft, aircraft.acf_path.parent_path());
    }

    // Later steps can only add names the earlier ones did not, and the first source recorded
    // for a name is kept, so this order decides every name's source.
    void handle(const ScanMessageType::Initial& initial) {
        TWK_TRACE("TWK: Scan initial");
        TWK_TRACE("Scanning ignore list");
        const fs::path& system = initial.xplane_system_path;
        // Sent ahead of everything else and marked as IgnoreFile, although it is built in: the
        // first source recorded stays, so a later file listing this name cannot change that.
        send({ScanResultSource::Internal{}}, {"iphone/flightmodel/ground_status"},
             RefSource::IgnoreFile);
        for (FileScan& scan : scan_ignore_list(system))
            send({{ScanResultSource::IgnoreList{scan.path}},
                  std::move(scan.names),
                  RefSource::IgnoreFile,
                  nullptr,
                  false,
                  shown_below(scan.path, system)});

        const fs::path deprecated = system / "Resources/plugins/DataRefs.txt";
        // When this fails, the step is skipped without a log line; the file is optional.
        if (metadata_readable(deprecated)) {
            auto names = load_deprecated_datarefs_txt(deprecated);
            ResultsMessageType batch{
                {ScanResultSource::File{deprecated}}, {}, RefSource::DeprecatedFile};
            batch.shown_path = shown_below(deprecated, system);
            // The names and the columns are read separately, and either may fail alone. If only
            // the columns could be read, the batch still goes out with an empty name list so that
            // they reach the main thread; if both failed, nothing is sent.
            const bool read = names.ok();
            if (read)
                batch.names = std::move(names).value();
            else
                TWK_ERROR("Failed to scan deprecated list ", deprecated, ": ", names.error_text());
            batch.listed_info = read_listed_info(deprecated);
            if (read || batch.listed_info)
                send(std::move(batch));
        }

        for (const fs::path& path : initial.additional_paths) {
            // The last run's lists do not exist before the first stop: nothing is wrong.
            if (std::error_code error; !fs::exists(path, error) && !error) {
                // Reached only when the check itself worked and found no file. If the check
                // failed, loading is still tried, and a failure there is logged as an error.
                TWK_INFO("No ", path, " yet: it is written when the plug-in stops");
                continue;
            }
            auto names = load_list_file(path);
            if (names)
                send_file({path, std::move(names).value()}, RefSource::ListFile, system);
            else
                TWK_ERROR("Failed to list ", path, ": ", names.error_text());
        }

        // Coming after the listed files, this leaves a name that one of them already supplied with
        // the source ListFile.
        send({ScanResultSource::Internal{}}, scan_internal_list(), RefSource::TWKInternalList);

        for (FileScan& scan : scan_xplane(system))
            send_file(std::move(scan), RefSource::Xplane, system);

        // A plug-in kept outside Resources is shown with its whole path, since shown_below falls
        // back to that.
        for (const fs::path& plugin : initial.plugin_paths)
            for (FileScan& scan : scan_plugin(plugin))
                send_file(std::move(scan), RefSource::Plugin, system / "Resources");

        // Scripts, then the modules they load.
        const fs::path fly_with_lua = system / "Resources/plugins/FlyWithLua";
        for (const char* folder : {"Scripts", "Modules"}) {
            const fs::path scripts = fly_with_lua / folder;
            auto lua = scan_lua_folder(scripts);
            if (!lua) {
                // Failing on one folder does not end the loop, so Modules is still scanned when
                // Scripts cannot be.
                TWK_ERROR("Failed to scan FWL directory: ", scripts, ": ", lua.error_text());
                continue;
            }
            for (FileScan& scan : lua.value())
                send_file(std::move(scan), RefSource::FlyWithLua, fly_with_lua);
        }
        // Last of all, so a name found both here and in an earlier step keeps the earlier source.
        if (initial.scripts)
            for (FileScan& scan : scan_script_plugins(system / "Resources/plugins",
                                                      system / "Resources/plugins/FlyWithLua"))
                send_file(std::move(scan), RefSource::Plugin, system / "Resources");
    }

    // An empty batch that serves only as a marker. It travels through the same queue as the names,
    // behind every batch the scan sent.
    void send_initial_done() {
        ResultsMessageType done{{ScanResultSource::Internal{}}, {}, RefSource::Xplane};
        done.initial_done = true;
        send(std::move(done));
    }

private:
    // A failed send is logged and the batch dropped; callers are not told and carry on with their
    // next file.
    void send(ResultsMessageType batch) {
        auto sent = results_.send(std::move(batch));
        if (!sent)
            TWK_ERROR("Error sending scan results: ", sent.error_text());
    }

    // For batches without a file: listed_info, initial_done and shown_path keep their defaults.
    void send(ScanResultSource source, std::vector<std::string> names, RefSource ref_source) {
        send({std::move(source), std::move(names), ref_source});
    }

    // The metadata columns of DataRefs.txt, for the main thread to attach to records.
    static std::shared_ptr<const ListedInfo> read_listed_info(const fs::path& path) {
        // Failure gives null, which the caller treats as a batch without columns, not as a reason
        // to stop.
        auto read = load_listed_info(path);
        if (!read) {
            TWK_ERROR("Failed to read the columns of ", path, ": ", read.error_text());
            return nullptr;
        }
        TWK_INFO("Read the columns of ", read->lines.size(), " datarefs from ", path);
        // The sum is just a short way to ask whether any of the three counters is above zero.
        if (read->missing_columns + read->extra_columns + read->invalid_lines != 0)
            TWK_WARN("In ", path, ": ", read->missing_columns, " lines with missing columns, ",
                     read->extra_columns, " with extra columns, ", read->invalid_lines,
                     " not UTF-8; read as far as they go");
        // Filled here and then handed out as a pointer to const, so the main thread receives a
        // finished table. A name listed twice keeps the columns of its last line.
        auto listed = std::make_shared<ListedInfo>();
        for (const ListedColumns& line : read->lines)
            listed->insert_or_assign(
                line.name,
                REF_INFO_POOL.make({line.type, line.units, line.description, {}, line.writable}));
        return listed;
    }

    void send_file(FileScan scan, RefSource ref_source, const fs::path& base) {
        // Must be worked out before the next statement moves scan.path away.
        std::string shown = shown_below(scan.path, base);
        send({{ScanResultSource::File{std::move(scan.path)}},
              std::move(scan.names),
              ref_source,
              nullptr,
              false,
              std::move(shown)});
    }

    // The sending end of the queue that get_results drains.
    kolv::Sender<ResultsMessageType> results_;
    // Shares its state with the stop_source in ThreadedScanner, so a request made on the main
    // thread is seen here.
    std::stop_token stop_;
};

// The thread's whole life: take a request, handle it, wait for the next. The channel ends and the
// token are taken by value, so the thread owns them and does not reach into the ThreadedScanner
// object.
void run_worker(kolv::Receiver<ScanMessageType> requests, kolv::Sender<ResultsMessageType> results,
                std::stop_token stop) {
    Worker worker(std::move(results), std::move(stop));
    TWK_TRACE("Worker running");
    // An empty result from recv ends the loop just as Quit does.
    while (std::optional<ScanMessageType> message = requests.recv()) {
        TWK_TRACE("Worker message received ", describe(*message));
        // Requests are taken in order, so those queued before Quit are handled first. An Initial
        // among them runs to its end, because it does not look at the stop token.
        if (std::holds_alternative<ScanMessageType::Quit>(message->request)) {
            TWK_TRACE("Worker stopping");
            return;
        }
        // An escaping exception would end the host process; one failed scan must not.
        try {
            if (const auto* initial = std::get_if<ScanMessageType::Initial>(&message->request)) {
                // The marker follows only a scan that returned normally; an exception goes
                // straight to the handlers below.
                worker.handle(*initial);
                worker.send_initial_done();
            } else if (const auto* aircraft =
                           std::get_if<ScanMessageType::Aircraft>(&message->request))
                worker.handle(*aircraft);
        } catch (const std::exception& error) {
            TWK_ERROR("Scan failed: ", error.what());
        } catch (...) {
            TWK_ERROR("Scan failed");
        }
    }
}

} // namespace

// Each alternative needs its own overload in Describe: adding a request kind without one stops
// std::visit from compiling.
std::string describe(const ScanMessageType& message) {
    struct Describe {
        std::string operator()(const ScanMessageType::Initial& initial) const {
            return kolv::concat("Initial { xplane_system_path: ", initial.xplane_system_path,
                                ", plugin_paths: ", describe_paths(initial.plugin_paths),
                                ", additional_paths: ", describe_paths(initial.additional_paths),
                                ", scripts: ", initial.scripts ? "true" : "false", " }");
        }
        std::string operator()(const ScanMessageType::Aircraft& aircraft) const {
            return kolv::concat("Aircraft { acf_path: ", aircraft.acf_path,
                                ", deep: ", aircraft.deep ? "true" : "false", " }");
        }
        std::string operator()(const ScanMessageType::Quit&) const { return "Quit"; }
    };
    return std::visit(Describe{}, message.request);
}

// Built like the overload above, with the same need for one operator per origin.
std::string describe(const ScanResultSource& source) {
    struct Describe {
        std::string operator()(const ScanResultSource::File& file) const {
            return kolv::concat("File(", file.path, ")");
        }
        std::string operator()(const ScanResultSource::IgnoreList& list) const {
            return kolv::concat("IgnoreList(", list.path, ")");
        }
        std::string operator()(const ScanResultSource::Internal&) const { return "Internal"; }
    };
    return std::visit(Describe{}, source.origin);
}

// Makes one queue for each direction, keeps the near ends and moves the far ends into the thread.
// The thread starts last, when the members are already in place.
ThreadedScanner::ThreadedScanner() {
    auto [request_sender, request_receiver] = kolv::make_channel<ScanMessageType>();
    auto [result_sender, result_receiver] = kolv::make_channel<ResultsMessageType>();
    requests = std::move(request_sender);
    results = std::move(result_receiver);
    worker = std::thread(run_worker, std::move(request_receiver), std::move(result_sender),
                         stop_.get_token());
}

// The stop request has to come before Quit, which waits in the queue behind any scan under way.
// The join is attempted even if Quit could not be sent, because destroying a std::thread that is
// still joinable terminates the process.
ThreadedScanner::~ThreadedScanner() {
    // A folder walk under way ends at its next entry instead of running to its end.
    stop_.request_stop();
    if (!requests.send({ScanMessageType::Quit{}}))
        TWK_ERROR("Failed to join worker thread.");
    if (worker.joinable())
        worker.join();
}

// Gathers everything that needs the host here, so that the worker is given plain paths and a flag.
void ThreadedScanner::scan_initial(bool scripts) {
    ScanMessageType::Initial initial;
    initial.scripts = scripts;
    kolv::sim::Services& sim = kolv::sim::services();
    const int count = sim.count_plugins();
    for (int i = 0; i < count; ++i) {
        const kolv::sim::PluginId id = sim.nth_plugin(i);
        // The simulator appears in its own plug-in list, but it has no plug-in folder to scan
        // here.
        if (id == kolv::sim::SIMULATOR_PLUGIN)
            continue;
        // The path lookup has logged its failure once already.
        auto path = kolv::get_plugin_path(id);
        // One plug-in without a path is left out; the others are still scanned.
        if (!path) {
            TWK_ERROR(path.error_text());
            continue;
        }
        initial.plugin_paths.push_back(std::move(path).value());
    }
    auto system = kolv::get_xplane_system_path();
    // Every later step builds on this folder, so without it no request is queued and no
    // initial_done batch will follow.
    if (!system) {
        TWK_ERROR("No initial scan without the simulator's folder: ", system.error_text());
        return;
    }
    initial.xplane_system_path = std::move(system).value();
    // These become the list files that the worker passes over quietly when they do not exist yet.
    const auto last_run = last_run_files(initial.xplane_system_path);
    initial.additional_paths = {last_run.begin(), last_run.end()};
    auto sent = send_request({std::move(initial)});
    if (!sent)
        TWK_ERROR("Error sending initial scan ", sent.error_text());
}

kolv::Result<void> ThreadedScanner::scan_aircraft(std::filesystem::path acf_path, bool deep) {
    return send_request({ScanMessageType::Aircraft{std::move(acf_path), deep}});
}

kolv::Result<void> ThreadedScanner::send_request(ScanMessageType message) {
    return requests.send(std::move(message));
}

// Hands over one batch per call, so a caller that wants all that is waiting must repeat it until
// it gets nothing.
std::optional<ResultsMessageType> ThreadedScanner::get_results() {
    kolv::TryRecv<ResultsMessageType> got = results.try_recv();
    if (!got)
        return std::nullopt;
    ResultsMessageType batch = std::move(got).value();
    TWK_DEBUG("Scanner returned ", batch.names.size(), " results from ", describe(batch.source));
    return batch;
}

} // namespace twk
