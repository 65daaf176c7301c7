"""What every refusal of the build machine's tools must show: exit code 1 and
a message that names the problem. Shared by the archive builder's and the
packing command's tests."""


def refused_as_expected(result, expected):
    """Prints the tool's message and what is wrong with the refusal; answers
    whether it was as expected."""
    message = result.stderr.decode("utf-8", errors="replace")
    print(message, end="")
    ok = True
    if result.returncode != 1:
        print(f"FAIL: exit code {result.returncode}, expected 1")
        ok = False
    if expected not in message:
        print(f"FAIL: the message does not contain {expected!r}")
        ok = False
    return ok
