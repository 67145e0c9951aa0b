#include "cli/sarif_report.h"

#include "cli/report_text.h"

namespace {

std::string JsonText(std::string_view text) { return Quoted(std::string(text), true); }

// An input's name as a relative URI reference: its bytes outside the unreserved ones and '/'
// percent-encoded (a Windows '\' as '/').
std::string UriOf(std::string_view source)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string uri;
    for (const char c : source) {
        const unsigned char b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
            b == '_' || b == '~' || b == '/') {
            uri += c;
        } else if (b == '\\') {
            uri += '/';
        } else {
            uri += '%';
            uri += Digits[b >> 4];
            uri += Digits[b & 0xF];
        }
    }
    // A name with a colon before any '/' would read as a scheme: "./" makes it a path.
    if (const size_t colon = uri.find("%3A"); colon != std::string::npos && uri.find('/') > colon)
        uri = "./" + uri;
    return uri;
}

const char *LevelName(SarifLevel level)
{
    return level == SarifLevel::Note ? "note" : level == SarifLevel::Warning ? "warning" : "error";
}

} // namespace

std::string SarifStart()
{
    return "{\n  \"$schema\": \"https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/sarif-schema-2.1.0.json\",\n"
           "  \"version\": \"2.1.0\",\n  \"runs\": [{\n    \"columnKind\": \"unicodeCodePoints\",\n    \"results\": [";
}

std::string SarifResult(bool first, std::string_view rule, SarifLevel level, std::string_view message,
                        const SarifPlace &place, bool suppressed)
{
    std::string region = place.line > 0 ? "{\"startLine\": " + std::to_string(place.line) + ", \"startColumn\": " +
                                              std::to_string(place.column) + "}"
                                        : "{\"byteOffset\": " + std::to_string(place.column) + "}";
    return std::string(first ? "\n" : ",\n") + "      {\"ruleId\": " + JsonText(rule) + ", \"level\": \"" +
           LevelName(level) + "\", \"message\": {\"text\": " + JsonText(message) +
           "}, \"locations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": " + JsonText(UriOf(place.source)) +
           "}, \"region\": " + region + "}}]" + (suppressed ? ", \"suppressions\": [{\"kind\": \"inSource\"}]" : "") +
           "}";
}

std::string SarifEnd(const FindingTally &rules, const std::vector<SarifProblem> &problems)
{
    std::string out = "\n    ],\n    \"tool\": {\"driver\": {\"name\": \"zelvan-cli\", \"version\": \"" ZELVAN_VERSION
                      "\", \"rules\": [";
    for (size_t i = 0; i < rules.rows.size(); ++i) {
        const FindingTally::Row &row = rules.rows[i];
        out += std::string(i ? ",\n" : "\n") + "      {\"id\": " + JsonText(row.key) + ", \"shortDescription\": {\"text\": " +
               JsonText(row.words.empty() ? row.key : row.words) + "}}";
    }
    out += rules.rows.empty() ? "]}},\n" : "\n    ]}},\n";
    out += "    \"invocations\": [{\"executionSuccessful\": " + std::string(problems.empty() ? "true" : "false") +
           ", \"toolExecutionNotifications\": [";
    for (size_t i = 0; i < problems.size(); ++i)
        out += std::string(i ? ",\n" : "\n") + "      {\"level\": \"error\", \"message\": {\"text\": " +
               JsonText(problems[i].reason) +
               "}, \"locations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": " +
               JsonText(UriOf(problems[i].source)) + "}}}]}";
    out += problems.empty() ? "]}]\n  }]\n}\n" : "\n    ]}]\n  }]\n}\n";
    return out;
}
