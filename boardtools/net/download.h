#pragma once

// The update's HTTPS transfers through the firmware's REST protocol: the board's index file, and the BIOS archive,
// unpacked, checked and copied to the USB drives.

#include "boardtools/net/dns_message.h"
#include "boardtools/update/index_file.h"
#include "boardtools/update/zip_member.h"
#include "platform/base/result.h"
#include "platform/services/pool.h"

namespace foyer {

// One GET of "https://" host and path, with the resolved address named in its "HostIP" header. The body, at most
// 16 MiB; EFI_NOT_FOUND for a 404, EFI_INVALID_PARAMETER for any other status but 200 and 202, EFI_BAD_BUFFER_SIZE
// for a URL beyond its limits.
Result<Bytes> HttpsGet(std::string_view host, std::string_view path, const Ipv4Address& address, bool compressed,
                       size_t pathLimit);

// The same GET of a whole URL, with the resolved address as text.
Result<Bytes> InternalHttpsGet(StringView url, std::string_view hostAddress, std::string_view host, bool compressed);

// The index file's releases. The body is read as text only up to its end.
Result<IndexTable> GetIndexFile(std::string_view host, std::string_view path, const Ipv4Address& address);

struct Download {
  Bytes data;       // the body as it came
  UnzippedRom rom;  // its first member, when unpacking was asked for
};

// Downloads the archive at `path`, unpacks its first member when asked (its CRC-32 must hold), and when asked writes
// the member (or the whole download) to the root of every USB drive on a root port. A failed copy does not fail the
// download.
Result<Download> Download_File(std::string_view host, std::string_view path, const Ipv4Address& address, bool unzip,
                               bool copyToUsb);

// Writes a file of that name to the root of each USB drive behind a root port, replacing a file there whole. A name
// that is empty, "..", or holds a folder or drive is not written. The status of the last step.
Status CopyFileToUSB(StringView name, ByteSpan data);

// The byte counts of the transfer under way: total, then received; both 0 when the driver tells none.
std::pair<uint64_t, uint64_t> DownloadFileProgress();

}  // namespace foyer
