/*
 * Turns a build or write error into the message shown for an XLS file, or for a CSV or HTML file.
 */
#include "export/write_error.h"

namespace rw {

Error XlsFileError(const std::string& path, const Error& why) {
  return MakeError(why.code,
                   "Cannot create file \"" + path + "\". " + (why.reason.empty() ? why.message : why.reason));
}

Error TextFileError(const std::string& path, const Error& why) {
  return MakeError(why.code, "Cannot Create file " + path);
}

}  // namespace rw
