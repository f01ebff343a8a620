#include "sweep/PictureTool.h"

#include <cstring>
#include <ostream>

#include "base/Sibling.h"

namespace zandor {

int ExecPictureTool(const std::vector<std::string>& args, std::ostream& err)
{
    const int reason = ExecSibling(ZANDOR_LIBEXECDIR, "zandor-sweep-plot", args);
    err << "zandor-sweep: cannot start zandor-sweep-plot to draw: " << std::strerror(reason) << '\n';
    return 1;
}

} // namespace zandor
