"""corvala's commands on Dask arrays, block by block where that gives the whole image's picture.

    >>> import dask.array as da
    >>> import corvala.dask
    >>> image = da.from_array(corvala.read("samples/astronaut.bmp"), chunks=(200, 300, 3))
    >>> edges = corvala.dask.map_image("edge-detect", image, mask="sobel").compute()

A command's result at a pixel may depend on the pixel alone (colour-to-grey) or on its 3 x 3
neighbourhood (the filters, edge detection), and every result has a one-pixel frame at the image's
border. map_image runs the command on each block with a halo of one pixel on the sides where the
block has neighbours (dask's map_overlap with depth 1 and no padding at the image's border) and keeps
the block's own pixels: inside the image they see the neighbourhood they see in the whole image, and
on the image's border the command draws its frame as it does on the whole image. The picture equals
corvala.run(command, whole image) byte for byte. Plain dask.array.map_blocks is wrong: every block
would get a frame.

Commands whose pixels depend on more than their neighbourhood have no such form and are refused:
invert (each channel's maximum over the image), the flips and zoom (pixels move across the image),
genetic and prototyping (fitted to the whole image), watershed, region growing and split and merge
(regions span blocks), edge linking (chains of edges span blocks).
"""
import numpy as np

import corvala

# Each pixel of the result from the 3 x 3 neighbourhood of the source (or the pixel alone), frame aside.
BLOCKWISE = ("colour-to-grey", "roberts", "convolution", "median", "average", "low-pass", "high-pass",
             "erosion", "dilation", "edge-detect")

_WHY_NOT = {
    "invert": "subtracts from each channel's maximum over the whole image",
    "flip-horizontal": "moves pixels across the whole image",
    "flip-vertical": "moves pixels across the whole image",
    "zoom": "moves pixels across the whole image",
    "genetic": "optimises an edge map over the whole image",
    "prototyping": "learns its prototypes from the whole image",
    "watershed": "grows regions that span blocks",
    "region-grow": "grows one region from a seed across the image",
    "split-merge": "splits and merges regions that span blocks",
    "edge-linking": "links chains of edges that span blocks",
}


def refusal(command):
    """Why no block-wise form computes the command, or None for the commands map_image runs."""
    if command in BLOCKWISE:
        return None
    if command not in corvala.commands():
        return f"unknown command {command!r} (corvala.commands() lists them)"
    reason = _WHY_NOT.get(command, "depends on more than each pixel's 3 x 3 neighbourhood")
    return (f"{command} has no block-wise form: it {reason}; run it on the whole image with "
            f"corvala.run (map_image takes {', '.join(BLOCKWISE)})")


def map_image(command, image, **options):
    """map_image(command, image, **options) -> dask.array.Array

    The command's picture of an (h, w, 3) uint8 Dask array, computed block by block with a one-pixel
    halo (map_overlap, depth 1, no padding at the image's border); the same bytes as
    corvala.run(command, image.compute(), **options). options are run()'s keywords (threads= is per
    block). Raises ValueError for a command no block-wise form computes (naming why and the commands
    it takes), for an array of another shape, and for bad options (checked before anything runs)."""
    import dask.array as da

    why = refusal(command)
    if why:
        raise ValueError(why)
    if not isinstance(image, da.Array):
        raise TypeError(f"image must be a dask.array.Array, not {type(image).__name__}")
    if image.ndim != 3 or image.shape[2] != 3 or image.dtype != np.uint8:
        raise ValueError(f"image must be an (h, w, 3) uint8 RGB array, not {image.shape} {image.dtype}")
    # The options are checked once here, on a tiny picture, rather than in every task.
    corvala.run(command, np.zeros((3, 3, 3), np.uint8), **options)

    def run_block(block):
        return corvala.run(command, block, **options)

    whole_channels = image.rechunk({2: -1})
    return whole_channels.map_overlap(run_block, depth={0: 1, 1: 1, 2: 0}, boundary="none", trim=True,
                                      dtype=np.uint8)


__all__ = ["BLOCKWISE", "map_image", "refusal"]
