"""Image files through the codec libraries: every format read as Pillow reads it, EXIF orientation,
16-bit channels, damaged files, header-only info, and no Qt linked into the CLI or the module."""
import io
import json
import os
import resource
import struct
import subprocess
import sys
import threading
import zlib
from pathlib import Path

import numpy as np
import pytest

import corvala

PIL = pytest.importorskip("PIL")
from PIL import Image, ImageOps  # noqa: E402

# Every format written by Pillow, with the arguments that keep a lossless one exact.
FORMATS = {
    "png": {},
    "tif": {},
    "webp": {"lossless": True},
    "jpg": {"quality": 95},
    "gif": {},
    "ppm": {},
    "pgm": {},
    "pbm": {},
}
LOSSLESS_RGB = ["png", "tif", "webp", "ppm"]


def fixture_image(w=7, h=5):
    """A small picture in which every pixel differs, so that any turn or flip shows."""
    a = np.zeros((h, w, 3), np.uint8)
    a[..., 0] = (np.arange(w) * 30)[None, :]
    a[..., 1] = (np.arange(h) * 50)[:, None]
    a[..., 2] = 200
    return Image.fromarray(a, "RGB")


def save(image, path, fmt):
    mode = {"pgm": "L", "pbm": "1", "gif": "P"}.get(fmt)
    if mode == "P":
        image = image.convert("P", palette=Image.ADAPTIVE, colors=256)
    elif mode:
        image = image.convert(mode)
    image.save(path, **FORMATS[fmt])
    return path


@pytest.mark.parametrize("fmt", LOSSLESS_RGB)
def test_photos_round_trip_exactly_through_lossless_formats(photos_dir, fmt, tmp_path):
    for photo in sorted(photos_dir.glob("*.bmp"))[:4]:
        picture = corvala.read(photo)
        out = tmp_path / f"{photo.stem}.{fmt if fmt != 'ppm' else 'png'}"
        corvala.write(out, picture)
        np.testing.assert_array_equal(corvala.read(out), picture, err_msg=str(out))


def test_jpeg_reads_as_pillow_decodes_it(photos_dir, tmp_path):
    for photo in sorted(photos_dir.glob("*.bmp"))[:3]:
        path = tmp_path / f"{photo.stem}.jpg"
        corvala.write(path, corvala.read(photo))
        np.testing.assert_array_equal(corvala.read(path), np.asarray(Image.open(path).convert("RGB")))


@pytest.mark.parametrize("fmt", list(FORMATS))
def test_every_format_reads_as_pillow_decodes_it(fmt, tmp_path):
    path = save(fixture_image(), tmp_path / f"f.{fmt}", fmt)
    expected = np.asarray(Image.open(path).convert("RGB"))
    np.testing.assert_array_equal(corvala.read(path), expected)


# EXIF orientations 1-8, in the formats that carry them.
@pytest.mark.parametrize("orientation", range(1, 9))
@pytest.mark.parametrize("fmt", ["jpg", "png", "webp", "tif"])
def test_exif_orientation_is_applied_as_pillow_transposes(fmt, orientation, tmp_path):
    image = fixture_image()
    exif = Image.Exif()
    exif[0x0112] = orientation
    path = tmp_path / f"o{orientation}.{fmt}"
    if fmt == "tif":
        image.save(path, tiffinfo={274: orientation})
    else:
        image.save(path, exif=exif.tobytes(), **FORMATS[fmt])
    # Pillow turns TIFF pages as it opens them, so the stored pixels are the fixture's there.
    stored_image = image if fmt == "tif" else Image.open(path).convert("RGB")
    stored = np.asarray(stored_image)
    turned = stored_image.copy()
    turned.getexif()[0x0112] = orientation
    upright = np.asarray(ImageOps.exif_transpose(turned).convert("RGB"))
    np.testing.assert_array_equal(corvala.read(path), upright)
    np.testing.assert_array_equal(corvala.read(path, auto_orient=False), stored)


def test_cli_applies_the_orientation_unless_told_not_to(cli, tmp_path):
    exif = Image.Exif()
    exif[0x0112] = 6
    path = tmp_path / "phone.jpg"
    Image.new("RGB", (40, 20), (10, 20, 30)).save(path, exif=exif.tobytes())
    assert cli("convert", path, tmp_path / "up.bmp").returncode == 0
    assert Image.open(tmp_path / "up.bmp").size == (20, 40)
    assert cli("convert", "--no-auto-orient", path, tmp_path / "stored.bmp").returncode == 0
    assert Image.open(tmp_path / "stored.bmp").size == (40, 20)
    info = json.loads(cli("info", "--json", path).stdout)
    assert (info["width"], info["height"], info["shown_width"], info["shown_height"]) == (40, 20, 20, 40)
    assert info["exif_orientation"] == {"value": 6, "name": "right-top"}


@pytest.mark.parametrize("fmt", ["png", "tif"])
def test_16_bit_grey_and_colour_are_rounded_to_8_bits(fmt, tmp_path):
    values = np.array([[0, 127, 128, 383, 384, 65407, 65408, 65535]], np.uint16)
    grey = tmp_path / f"grey16.{fmt}"
    Image.fromarray(values, "I;16").save(grey)
    expected = ((values.astype(np.uint32) + 128) // 257).astype(np.uint8)
    np.testing.assert_array_equal(corvala.read(grey)[..., 0], expected)
    info = json.loads(subprocess.run([os.environ.get("CORVALA_CLI", "corvala-cli"), "info", "--json", grey],
                                     capture_output=True, text=True).stdout)
    assert info["bits_per_channel"] == 16 and info["reduced_to_8_bits"] is True


def test_16_bit_png_colour_is_rounded(tmp_path):
    # A 16-bit RGB PNG written by hand: each channel rounds as the grey does.
    w = 4
    row = struct.pack(">" + "H" * 3 * w, 0, 128, 383, 127, 384, 65535, 32896, 32767, 257, 65407, 65408, 1)
    raw = b"\0" + row

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, 1, 16, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
    path = tmp_path / "rgb16.png"
    path.write_bytes(png)
    samples = np.frombuffer(row, ">u2").astype(np.uint32).reshape(1, w, 3)
    np.testing.assert_array_equal(corvala.read(path), ((samples + 128) // 257).astype(np.uint8))


def test_16_bit_pgm_is_rounded_not_truncated(tmp_path):
    values = [0, 128, 383, 65407, 65408, 65535]
    path = tmp_path / "deep.pgm"
    path.write_bytes(b"P5\n6 1\n65535\n" + struct.pack(">6H", *values))
    assert list(corvala.read(path)[0, :, 0]) == [(v + 128) // 257 for v in values]


def damaged_versions(data):
    """A truncated copy and copies with bytes flipped in the header and in the middle."""
    yield "truncated", data[: len(data) * 2 // 3]
    for at in (len(data) // 2, 20, len(data) - 12):
        flipped = bytearray(data)
        flipped[at] ^= 0x5A
        yield f"flipped@{at}", bytes(flipped)


OUR_MESSAGES = ("Cannot read this ", "Error reading DIB section.", "The image is too large", "Not enough memory")


@pytest.mark.parametrize("fmt", list(FORMATS))
def test_damaged_files_give_one_clean_message(cli, fmt, tmp_path):
    path = save(Image.open(corvala_sample_path()).crop((0, 0, 64, 48)), tmp_path / f"good.{fmt}", fmt)
    for name, data in damaged_versions(path.read_bytes()):
        bad = tmp_path / f"{name}.{fmt}"
        bad.write_bytes(data)
        result = cli("convert", bad, tmp_path / "out.bmp")
        if result.returncode == 0:
            assert result.stderr == "", (name, result.stderr)
            continue
        assert result.returncode == 2, (name, result.stderr)
        first, *rest = result.stderr.splitlines()
        assert first.startswith(tuple("corvala-cli: " + m for m in OUR_MESSAGES)), (name, result.stderr)
        assert not rest and not any(w in result.stderr for w in ("libpng", "TIFFFillStrip", "Corrupt JPEG")), (
            name, result.stderr)


def corvala_sample_path():
    return Path(os.environ.get("CORVALA_SOURCE_DIR", Path(__file__).resolve().parents[2])) / "samples" / "astronaut.bmp"


@pytest.mark.parametrize("fmt", list(FORMATS))
def test_info_json_parses_for_every_format(cli, fmt, tmp_path):
    path = save(fixture_image(), tmp_path / f"f.{fmt}", fmt)
    result = cli("info", "--json", path)
    assert result.returncode == 0, result.stderr
    info = json.loads(result.stdout)
    assert info["format"] in ("PNG", "TIFF", "WebP", "JPEG", "GIF", "PPM", "PGM", "PBM")
    assert (info["width"], info["height"]) == (7, 5)
    for key in ("bits_per_channel", "channels", "alpha", "colour_type", "compression", "icc_profile",
                "resolution", "exif_orientation", "frames"):
        assert key in info, key


def test_info_takes_several_files_and_gives_an_array(cli, tmp_path, sample_path):
    png = save(fixture_image(), tmp_path / "a.png", "png")
    listed = json.loads(cli("info", "--json", png, sample_path).stdout)
    assert [entry["format"] for entry in listed] == ["PNG", "BMP"]
    assert listed[1]["header"].startswith("BITMAPINFOHEADER")


def test_info_reports_palette_frames_icc_and_resolution(cli, tmp_path):
    frames = [Image.new("P", (8, 6), i) for i in range(3)]
    frames[0].save(tmp_path / "anim.gif", save_all=True, append_images=frames[1:])
    gif = json.loads(cli("info", "--json", tmp_path / "anim.gif").stdout)
    assert gif["frames"] == 3 and gif["colour_type"] == "palette"
    from PIL import ImageCms
    profile = ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes()
    fixture_image().save(tmp_path / "icc.png", icc_profile=profile, dpi=(300, 300))
    png = json.loads(cli("info", "--json", tmp_path / "icc.png").stdout)
    assert png["icc_profile"] is True
    assert round(png["resolution"]["x"]) == 300 and png["resolution"]["unit"] == "dpi"


def test_info_reads_no_further_than_the_header(cli, tmp_path):
    # A PNG whose header claims a picture far too big to decode, followed by a gigabyte of nothing.
    path = save(fixture_image(), tmp_path / "big.png", "png")
    with open(path, "r+b") as f:
        f.seek(0, 2)
        f.truncate(f.tell() + (1 << 30))
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    result = cli("info", path)
    assert result.returncode == 0 and "7 x 5" in result.stdout
    assert cli("convert", path, tmp_path / "out.bmp").returncode == 0
    assert resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss < max(before, 1) + 200_000  # KiB


def test_endless_standard_input_is_refused_after_its_first_bytes(tmp_path):
    cli_path = os.environ.get("CORVALA_CLI")
    if not cli_path:
        pytest.skip("CORVALA_CLI not set")
    process = subprocess.Popen([cli_path, "info", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)

    def feed():
        try:
            while True:
                process.stdin.write(b"y\n" * 4096)
        except (BrokenPipeError, ValueError, OSError):
            pass

    feeder = threading.Thread(target=feed, daemon=True)
    feeder.start()
    process.wait(timeout=60)
    assert process.returncode == 2
    assert b"not an image format this program reads" in process.stderr.read()


def test_unknown_format_names_the_formats_read(cli, tmp_path):
    path = tmp_path / "notes.png"
    path.write_text("hello, world\n")
    result = cli("convert", path, tmp_path / "out.bmp")
    assert result.returncode == 2
    assert "not an image format this program reads (BMP, PNG, JPEG, TIFF, WebP, GIF" in result.stderr
    assert "text file" not in result.stderr


def test_size_refusals_of_a_png_say_what_is_wrong(cli, tmp_path):
    path = save(fixture_image(), tmp_path / "f.png", "png")
    result = cli("convert", "--max-pixels", "20", path, tmp_path / "out.bmp")
    assert result.returncode == 2
    assert "too large to open: 7 x 5 pixels (35 pixels, the limit is 20)" in result.stderr
    assert "DIB section" not in result.stderr and "not a BMP" not in result.stderr
    # One side past the limit: libpng's own side limit must not speak first.
    tall = tmp_path / "tall.png"
    Image.new("RGB", (1, 30)).save(tall)
    result = cli("info", "--max-pixels", "20", tall)
    assert result.returncode == 2
    assert "too large to open: 1 x 30 pixels (30 pixels, the limit is 20)" in result.stderr


def test_gif_logical_screen_counts_against_the_pixel_limit(cli, tmp_path):
    # A 16000 x 16000 screen holding one 1 x 1 frame.
    gif = (b"GIF89a" + struct.pack("<HHBBB", 16000, 16000, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff" +
           b"," + struct.pack("<HHHHB", 0, 0, 1, 1, 0) + b"\x02\x02\x44\x01\x00;")
    path = tmp_path / "screen.gif"
    path.write_bytes(gif)
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    result = cli("convert", "--max-pixels", "1000000", path, tmp_path / "out.bmp")
    assert result.returncode == 2
    assert "16000 x 16000 pixels (256000000 pixels, the limit is 1000000)" in result.stderr
    assert resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss < max(before, 1) + 100_000  # KiB


def test_progressive_jpeg_with_too_many_scans_is_refused(cli, tmp_path):
    buffer = io.BytesIO()
    fixture_image(16, 16).save(buffer, "JPEG", progressive=True)
    data = buffer.getvalue()
    last_scan = data.rfind(b"\xff\xda")
    scan = data[last_scan:-2]
    path = tmp_path / "scans.jpg"
    path.write_bytes(data[:-2] + scan * 600 + b"\xff\xd9")
    result = cli("convert", path, tmp_path / "out.bmp")
    assert result.returncode == 2
    assert "more than 500 scans" in result.stderr


@pytest.mark.parametrize("fmt,limit,size", [("webp", 16383, (16384, 1)), ("jpg", 65500, (1, 65501)),
                                             ("png", 1000000, (1000001, 1))])
def test_output_limits_are_checked_before_the_command(cli, tmp_path, fmt, limit, size):
    source = tmp_path / "wide.bmp"
    Image.new("RGB", size, (1, 2, 3)).save(source)
    out = tmp_path / f"out.{fmt}"
    result = cli("run", "invert", source, out)
    assert result.returncode == 3
    assert f"at most {limit} pixels a side" in result.stderr
    assert not out.exists()
    with pytest.raises(OSError, match=f"at most {limit}"):
        corvala.write(out, np.zeros((size[1], size[0], 3), np.uint8))


@pytest.mark.parametrize("fmt", list(FORMATS))
def test_reading_first_on_a_worker_thread_exits_cleanly(fmt, tmp_path):
    path = save(fixture_image(), tmp_path / f"f.{fmt}", fmt)
    script = ("import threading, corvala\n"
              f"t = threading.Thread(target=lambda: corvala.write({str(tmp_path / 'w.png')!r}, corvala.read({str(path)!r})))\n"
              "t.start(); t.join()\n")
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stderr
    assert result.stderr == ""


def test_neither_the_cli_nor_the_module_links_qt():
    targets = [Path(corvala._corvala.__file__)]
    if os.environ.get("CORVALA_CLI"):
        targets.append(Path(os.environ["CORVALA_CLI"]))
    for target in targets:
        listed = subprocess.run(["ldd", str(target)], capture_output=True, text=True)
        if listed.returncode != 0:
            pytest.skip("ldd cannot list " + str(target))
        assert "libQt" not in listed.stdout, target
