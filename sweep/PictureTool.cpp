/*
 * Hands the run over to the drawing program; the lines after ExecSibling word the reason it
 * failed.
 */
#include "sweep/PictureTool.h"

#include <ostream>

#include "base/Sibling.h"

namespace zandor {

int ExecPictureTool(const std::vector<std::string>& args, std::ostream& err)
{
    const int reason = ExecSibling(ZANDOR_LIBEXECDIR, "zandor-sweep-plot", args);
    err << "zandor-sweep: " << SiblingFailure("zandor-sweep-plot", reason) << '\n';
    return 1;
}

} // namespace zandor
