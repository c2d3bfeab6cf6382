/*
 * Connects the io decoder to the dib code by handing over its address.
 */
#include "io/ImageIo.h"

#include "dib/ForeignImage.h"
#include "io/ImageDecode.h"

void InitImageIo() { SetForeignImageDecoder(&DecodeImageSource); }
