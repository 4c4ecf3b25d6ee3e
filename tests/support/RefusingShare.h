#pragma once

#include "NewDatabaseFile.h"

#include <cerrno>
#include <functional>

// A share whose file system has neither a rename that refuses an existing name nor hard links
// (both answer "Operation not permitted"), for as long as the object lives. `beforeRefusal` runs
// at each refused rename: a test puts another workstation's file under the name there.
class RefusingShare {
public:
    explicit RefusingShare(std::function<void(const char *to)> beforeRefusal = {})
    {
        NewDatabaseFile::setPublishCalls({[beforeRefusal](const char *, const char *to) {
                                              if (beforeRefusal)
                                                  beforeRefusal(to);
                                              errno = EINVAL;
                                              return -1;
                                          },
                                          [](const char *, const char *) {
                                              errno = EPERM;
                                              return -1;
                                          }});
    }
    ~RefusingShare() { NewDatabaseFile::setPublishCalls({}); }
    RefusingShare(const RefusingShare &) = delete;
    RefusingShare &operator=(const RefusingShare &) = delete;
};
