#include "console/errors.h"

#include <cerrno>

namespace tb {

int code_from_errno(int e) {
    switch (e) {
        case ENOENT:
        case ENOTDIR: return err::kPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS: return err::kPermission;
        case ENOSPC:
        case EDQUOT: return err::kDiskFull;
        case EMFILE:
        case ENFILE: return err::kTooManyFiles;
        case EIO: return err::kDeviceIO;
        case ENOMEM: return err::kOutOfMemory;
        default: return err::kPathAccess;
    }
}

}  // namespace tb
