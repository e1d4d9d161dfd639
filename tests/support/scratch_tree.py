"""The scratch folders of the test scripts, removed as the C++ tests remove theirs (tests/support/test_env.h):
at any depth and without following links, and a removal that fails is told, not passed over.

shutil.rmtree holds a descriptor per level (and recurses once per level): a tree deeper than the open-file
limit (1,024 for a login) stays, and ignore_errors=True hid that. GNU rm holds a bounded number of
descriptors whatever the depth, never follows a link, and names what it could not remove with the reason."""

import os
import subprocess
import sys


def remove_tree(path):
    """Removes the item at `path` (a folder with everything in it); nothing there counts as removed. True,
    or False once standard error names what stayed: rm names each entry it could not remove with the
    reason, and a last line the tree."""
    done = subprocess.run(["rm", "-rf", "--", path])
    if done.returncode == 0 and not os.path.lexists(path):
        return True
    print("%s was not removed (rm ended with status %d)" % (path, done.returncode), file=sys.stderr, flush=True)
    return False
