#include "cli/batch_progress.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli/streams.h"

namespace {

using Clock = std::chrono::steady_clock;

// The one batch of the run.
struct {
    bool on = false;
    bool eager = false; // --progress: from the first ringtone
    Clock::time_point start, shown;
    uint64_t total = 0; // bytes of the inputs; 0: not known (a pipe, standard input, -e)
    uint64_t done = 0;
    uint64_t ringtones = 0;
} Batch;

constexpr auto Redraw = std::chrono::milliseconds(100);
constexpr auto Wait = std::chrono::seconds(1);

// 12345 as "12,345".
std::string Grouped(uint64_t value)
{
    std::string digits = std::to_string(value);
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

std::string Clocked(double seconds)
{
    const uint64_t whole = static_cast<uint64_t>(seconds + 0.5);
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(whole / 3600),
                      static_cast<unsigned long long>(whole / 60 % 60), static_cast<unsigned long long>(whole % 60));
    else
        std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(whole / 60),
                      static_cast<unsigned long long>(whole % 60));
    return text;
}

} // namespace

void StartProgress(const Options &options, bool outputElsewhere)
{
    Batch = {};
    Batch.on = !options.quiet && outputElsewhere && StandardErrorIsTerminal();
    Batch.eager = options.progress;
    Batch.start = Clock::now();
    Batch.shown = Batch.start - Redraw; // the first ringtone may draw at once
}

void ProgressInputs(const std::vector<Input> &inputs)
{
    if (!Batch.on)
        return;
    Batch.total = 0;
    for (const Input &input : inputs) {
        std::error_code error;
        const auto size = input.given || input.text == "-"
                              ? std::uintmax_t{0}
                              : std::filesystem::file_size(
                                    std::filesystem::path(std::u8string_view(
                                        reinterpret_cast<const char8_t *>(input.text.data()), input.text.size())),
                                    error);
        // A pipe's or a device's size says nothing: no time left is shown.
        if (error || size == 0) {
            Batch.total = 0;
            break;
        }
        Batch.total += size;
    }
}

void AdvanceProgress(uint64_t bytes)
{
    if (!Batch.on)
        return;
    ++Batch.ringtones;
    Batch.done += bytes;
    const Clock::time_point now = Clock::now();
    if (now - Batch.shown < Redraw || (!Batch.eager && now - Batch.start < Wait))
        return;
    Batch.shown = now;
    const double seconds = std::chrono::duration<double>(now - Batch.start).count();
    char rate[48];
    std::snprintf(rate, sizeof rate, "%.1f a second", seconds > 0 ? static_cast<double>(Batch.ringtones) / seconds : 0.0);
    std::string line = "zelvan-cli: " + Grouped(Batch.ringtones) + (Batch.ringtones == 1 ? " ringtone, " : " ringtones, ") + rate;
    if (Batch.total > 0 && Batch.done > 0 && Batch.done <= Batch.total)
        line += ", " + Clocked(seconds * static_cast<double>(Batch.total - Batch.done) / static_cast<double>(Batch.done)) +
                " left";
    ShowStatusLine(line);
}

void EndProgress()
{
    if (Batch.on)
        ClearStatusLine();
    Batch.on = false;
}
