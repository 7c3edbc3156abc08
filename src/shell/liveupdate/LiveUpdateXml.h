#pragma once
// TNVLiveUpdateXML: the updater's settings document "LiveUpdate.xml" in the application folder.
// Creating one reads it; a document that is missing or does not parse gives the defaults, and so
// does an attribute whose text does not convert.

#include "shell/liveupdate/LocalFileList.h"
#include "shell/liveupdate/NVXml.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace lx::shell {

inline constexpr std::string_view kLiveUpdateDocument = "LiveUpdate.xml";
inline constexpr std::string_view kLiveUpdateElement = "LiveUpdate";
// The name given to the element of a file added by this program.
inline constexpr std::string_view kLocalFileElement = "File";
inline constexpr int kDefaultScheduledDays = 7;

class TNVLiveUpdateXML : public TNVXML {
public:
    // "LiveUpdate.xml" in the machine's application folder.
    TNVLiveUpdateXML();
    // The document at a host path.
    explicit TNVLiveUpdateXML(std::filesystem::path hostFile);

    // Reads the document again ("LastUpdate", "LastStr", "ScheduledDays" and the file list).
    void Read();
    // Puts the values and the file list into the element and writes the document; false when
    // the file cannot be written.
    bool Write();

    double LastUpdate = 0; // days since 30 December 1899, the time as fraction
    std::string LastStr;
    int ScheduledDays = kDefaultScheduledDays;
    TNVLocalFileList Files;
};

// The host path of "LiveUpdate.xml" in the machine's application folder (empty without one).
std::filesystem::path LiveUpdateDocumentPath();

} // namespace lx::shell
