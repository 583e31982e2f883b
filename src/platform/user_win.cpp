/*
 * Gathers the Windows login name and the documents folder into PortableMachineValues; a field
 * keeps its default when its system call fails.
 */
#include <windows.h>

#include <shlobj.h>  // after windows.h, which it needs

#include "platform/user.h"

namespace rw {

PortableMachineValues HostMachineValues() {
  PortableMachineValues v;
  char name[257] = {};
  DWORD size = sizeof name;
  if (GetUserNameA(name, &size)) v.loginName = name;
  char docs[MAX_PATH + 1] = {};
  if (SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, docs) == S_OK)
    v.documentsFolder = docs;
  return v;
}

}  // namespace rw
