#pragma once

#include "tools/params.h"

/// The tools that work on one file or folder. A write that fails leaves the old content.
namespace tw::tools {

/// `path`, `max_bytes`: the content of a UTF-8 file, exactly.
Reply read_file(const Params& params);

/// `path`, `content`: creates or replaces a file, with its missing folders.
Reply write_file(const Params& params);

/// `path`, `old_text`, `new_text`: replaces a text that occurs exactly once.
Reply edit_file(const Params& params);

/// `path`, `max_entries`: a line for each entry, in the system's order.
Reply list_dir(const Params& params);

/// `fact`, `tags`: adds a line to "remembered-facts.jsonl" in the workspace root.
Reply remember_fact(const Params& params);

}  // namespace tw::tools
