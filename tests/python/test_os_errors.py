"""Files that cannot be read or written raise the OSError subclass their errno names, with the
program's own message and the file's name, as open() would."""
import errno
import os

import numpy as np
import pytest

import corvala

PICTURE = np.zeros((4, 5, 3), np.uint8)


def unreadable(tmp_path):
    path = tmp_path / "locked.bmp"
    corvala.write(path, PICTURE)
    path.chmod(0)
    return path


def locked_folder(tmp_path):
    folder = tmp_path / "locked"
    folder.mkdir()
    folder.chmod(0o500)
    return folder / "out.bmp"


# (what, call, how the path is made, exception class, errno, start of the message)
CASES = [
    ("read a missing file", "read", lambda tmp: tmp / "missing.png", FileNotFoundError, errno.ENOENT,
     "Cannot open the file"),
    ("read in a missing folder", "read", lambda tmp: tmp / "no" / "such.bmp", FileNotFoundError, errno.ENOENT,
     "Cannot open the file"),
    ("read a folder", "read", lambda tmp: tmp, IsADirectoryError, errno.EISDIR, "Cannot open the file"),
    ("read through a file", "read", lambda tmp: tmp / "file.txt" / "x.bmp", NotADirectoryError, errno.ENOTDIR,
     "Cannot open the file"),
    ("read without permission", "read", unreadable, PermissionError, errno.EACCES, "Cannot open the file"),
    ("write in a missing folder", "write", lambda tmp: tmp / "no" / "out.bmp", FileNotFoundError, errno.ENOENT,
     "Cannot create"),
    ("write over a folder", "write", lambda tmp: (tmp / "folder.png").mkdir() or tmp / "folder.png",
     IsADirectoryError, errno.EISDIR, ""),
    ("write in a locked folder", "write", locked_folder, PermissionError, errno.EACCES, ""),
]


@pytest.mark.parametrize("what, call, make, error, number, message", CASES, ids=[c[0] for c in CASES])
def test_os_error_classes(tmp_path, what, call, make, error, number, message):
    if error is PermissionError and os.geteuid() == 0:
        pytest.skip("permissions do not stop root")
    (tmp_path / "file.txt").write_text("text\n")
    path = make(tmp_path)
    with pytest.raises(error) as raised:
        corvala.read(path) if call == "read" else corvala.write(path, PICTURE)
    assert raised.value.errno == number
    assert raised.value.filename == str(path)
    assert raised.value.strerror.startswith(message)


def test_files_that_are_no_images_are_plain_os_errors(tmp_path):
    for name, content in [("notes.bmp", b"not a picture\n"), ("empty.png", b""), ("cut.png", b"\x89PNG\r\n\x1a\n")]:
        (tmp_path / name).write_bytes(content)
        with pytest.raises(OSError) as raised:
            corvala.read(tmp_path / name)
        assert type(raised.value) is OSError and raised.value.errno is None, name
        assert str(raised.value), name
