// JPEGs through libjpeg-turbo, at the DCT scale the thumbnail needs. libjpeg reports errors by
// calling a function that must not return: ours jumps back into the call that set the jump,
// and only functions holding no C++ objects that need destroying run between the two.
#include <algorithm>
#include <csetjmp>
#include <climits>
#include <cstring>
#include <vector>

#include "thumbnails/c_ImageDecodeFormats.h"
#include "thumbnails/c_ImageScaler.h"
#include "foundation/ExifOrientation.h"

#include <jpeglib.h>
// The warning codes, without the message texts.
#include <jerror.h>

namespace AppCore
{

namespace
{

// Progressive files rewrite the whole image once per scan: a crafted file with thousands of
// tiny scans would keep a worker busy for minutes.
constexpr int kMaxScans = 500;
constexpr int kApp1 = JPEG_APP0 + 1;
constexpr size_t kMaxMarkerBytes = 65535;

struct Jpeg
{
    jpeg_decompress_struct cinfo = {};
    jpeg_error_mgr err = {};
    jpeg_progress_mgr progress = {};
    jmp_buf jump;
    bool created = false;
    bool sawExif = false;
    int orientation = 1;

    Jpeg() = default;
    Jpeg(const Jpeg&) = delete;
    Jpeg& operator=(const Jpeg&) = delete;
    ~Jpeg()
    {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
    static Jpeg& Of(j_common_ptr c) { return *static_cast<Jpeg*>(c->client_data); }
};

void OnError(j_common_ptr c) { longjmp(Jpeg::Of(c).jump, 1); }
void Silent(j_common_ptr) {}

// Damaged data is a failure: the cell shows its placeholder rather than grey blocks. Only
// warnings about harmless oddities of the headers are let through.
void OnMessage(j_common_ptr c, int level)
{
    if (level >= 0) return;
    switch (c->err->msg_code)
    {
        case JWRN_ADOBE_XFORM:
        case JWRN_EXTRANEOUS_DATA:
        case JWRN_JFIF_MAJOR:
        case JWRN_BOGUS_ICC:
            return;
        default:
            longjmp(Jpeg::Of(c).jump, 1);
    }
}

// Counts the scans of the file as its markers lie, up to one past the limit, so that a file of
// too many is refused before any scan is decoded. Entropy-coded data stuffs a 0x00 after each
// 0xFF and holds restart markers; any other marker ends it.
constexpr unsigned char kMarker = 0xFF, kSos = 0xDA, kEoi = 0xD9, kSoi = 0xD8, kRst0 = 0xD0, kRst7 = 0xD7,
                        kTem = 0x01;

int CountScans(const unsigned char* p, size_t n)
{
    int scans = 0;
    size_t i = 2;
    while (i < n && scans <= kMaxScans)
    {
        while (i < n && p[i] != kMarker) i++;
        while (i < n && p[i] == kMarker) i++;
        if (i >= n) break;
        unsigned char m = p[i++];
        if (m == kEoi) break;
        if (m == kSoi || m == kTem || (m >= kRst0 && m <= kRst7)) continue;
        if (i + 2 > n) break;
        i += size_t(p[i]) << 8 | p[i + 1];
        if (m != kSos) continue;
        scans++;
        // The entropy-coded data, skipped from one 0xFF to the next.
        for (const void* ff; i < n && (ff = memchr(p + i, kMarker, n - i)) != nullptr; i++)
        {
            i = size_t(static_cast<const unsigned char*>(ff) - p);
            unsigned char next = i + 1 < n ? p[i + 1] : 0;
            if (next != 0 && next != kMarker && !(next >= kRst0 && next <= kRst7)) break;
        }
    }
    return scans;
}

void OnProgress(j_common_ptr c)
{
    if (reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > kMaxScans) longjmp(Jpeg::Of(c).jump, 1);
}

// The memory and stdio sources never suspend: a source that runs dry inserts an end marker
// and warns, which ends the decode.
bool NextByte(j_decompress_ptr c, unsigned& b)
{
    jpeg_source_mgr* s = c->src;
    if (s->bytes_in_buffer == 0 && !s->fill_input_buffer(c)) return false;
    s->bytes_in_buffer--;
    b = *s->next_input_byte++;
    return true;
}

// APP1 segments are read here rather than saved by libjpeg, which would keep every one of
// them, however many a file holds. The first EXIF segment gives the orientation.
boolean OnApp1(j_decompress_ptr c)
{
    Jpeg& j = Jpeg::Of(reinterpret_cast<j_common_ptr>(c));
    unsigned hi, lo;
    if (!NextByte(c, hi) || !NextByte(c, lo) || (hi << 8 | lo) < 2) return FALSE;
    size_t n = (hi << 8 | lo) - 2;
    if (j.sawExif)
    {
        if (n > 0) c->src->skip_input_data(c, long(n));
        return TRUE;
    }
    unsigned char bytes[kMaxMarkerBytes];
    for (size_t i = 0; i < n; i++)
    {
        unsigned b;
        if (!NextByte(c, b)) return FALSE;
        bytes[i] = (unsigned char)b;
    }
    static const unsigned char exif[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (n >= sizeof exif && memcmp(bytes, exif, sizeof exif) == 0)
    {
        j.sawExif = true;
        j.orientation = FLib::ExifOrientation(bytes, n);
    }
    return TRUE;
}

bool Create(Jpeg& j)
{
    j.cinfo.err = jpeg_std_error(&j.err);
    j.err.error_exit = OnError;
    j.err.output_message = Silent;
    j.err.emit_message = OnMessage;
    j.cinfo.client_data = &j;
    if (setjmp(j.jump)) return false;
    jpeg_create_decompress(&j.cinfo);
    j.created = true;
    j.progress.progress_monitor = OnProgress;
    j.cinfo.progress = &j.progress;
    jpeg_set_marker_processor(&j.cinfo, kApp1, OnApp1);
    return true;
}

bool Colours(J_COLOR_SPACE space, int components)
{
    switch (space)
    {
        case JCS_GRAYSCALE:
            return components == 1;
        case JCS_YCbCr:
        case JCS_RGB:
            return components == 3;
        case JCS_CMYK:
        case JCS_YCCK:
            return components == 4;
        default:
            return false;
    }
}

bool FourInk(const jpeg_decompress_struct& c)
{
    return c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
}

// The largest scale-down that keeps the longer side at least maxSide.
int ScaleDenom(int64_t longer, int32_t maxSide)
{
    for (int denom : {8, 4, 2})
        if ((longer + denom - 1) / denom >= maxSide) return denom;
    return 1;
}

// What libjpeg holds besides its tables: per component, the coefficients of the whole image
// when the file has more than one scan (progressive files always have); its row buffers, a few
// row groups of every component at the output scale, and the colour conversion's rows.
uint64_t LibraryBytes(j_decompress_ptr c)
{
    uint64_t coefficients = 0, rows = 0;
    bool multiScan = jpeg_has_multiple_scans(c);
    for (int i = 0; i < c->num_components; i++)
    {
        const jpeg_component_info& comp = c->comp_info[i];
        uint64_t wBlocks = (uint64_t(comp.width_in_blocks) + comp.h_samp_factor - 1) / comp.h_samp_factor *
                           comp.h_samp_factor;
        uint64_t hBlocks = (uint64_t(comp.height_in_blocks) + comp.v_samp_factor - 1) / comp.v_samp_factor *
                           comp.v_samp_factor;
        if (multiScan) coefficients += wBlocks * hBlocks * DCTSIZE2 * sizeof(JCOEF);
        rows += wBlocks * uint64_t(comp.DCT_scaled_size) * uint64_t(comp.v_samp_factor) *
                uint64_t(comp.DCT_scaled_size) * 4;
    }
    rows +=
        uint64_t(c->output_width) * uint64_t(c->max_v_samp_factor) * uint64_t(c->out_color_components) * 2;
    return coefficients + rows;
}

// libjpeg's tables and control structures, the entropy decoder's included.
constexpr uint64_t kLibraryFixedBytes = 64 << 10;

// Where the bytes come from: a file, or memory when file is null.
struct Source
{
    FILE* file = nullptr;
    const unsigned char* data = nullptr;
    size_t size = 0;
};

// Reads the header, chooses the scale and fills the plan; the decompressor is left ready to start.
bool ReadHeader(Jpeg& j, const Source& src, int32_t maxSide, ImagePlan& plan)
{
    if (setjmp(j.jump)) return false;
    jpeg_decompress_struct& c = j.cinfo;
    if (src.file)
        jpeg_stdio_src(&c, src.file);
    else
        jpeg_mem_src(&c, src.data, (unsigned long)src.size);
    if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK) return false;
    if (!ImageSizeSane(c.image_width, c.image_height) || !Colours(c.jpeg_color_space, c.num_components))
        return false;
    c.out_color_space = FourInk(c) ? JCS_CMYK : JCS_EXT_RGBA;
    c.scale_num = 1;
    c.scale_denom = ScaleDenom(std::max(c.image_width, c.image_height), maxSide);
    c.dct_method = JDCT_ISLOW;
    jpeg_calc_output_dimensions(&c);
    plan.kind = ImagePlan::Jpeg;
    plan.width = int32_t(c.image_width);
    plan.height = int32_t(c.image_height);
    plan.scaleDenom = int32_t(c.scale_denom);
    plan.orientation = j.orientation;
    int32_t tw, th;
    ThumbSize(int32_t(c.output_width), int32_t(c.output_height), maxSide, tw, th);
    plan.peakBytes = kLibraryFixedBytes + LibraryBytes(&c) + uint64_t(c.output_width) * 4 +
                     BoxScaler::Bytes(int32_t(c.output_width), int32_t(c.output_height), tw, th);
    return true;
}

// Ink values as Adobe writes them, inverted (0 is full ink); other writers store them plain.
void InkToRgba(unsigned char* row, size_t pixels, bool inverted)
{
    for (size_t i = 0; i < pixels; i++, row += 4)
    {
        unsigned k = inverted ? row[3] : 255 - row[3];
        for (int ch = 0; ch < 3; ch++)
        {
            unsigned v = inverted ? row[ch] : 255 - row[ch];
            row[ch] = (unsigned char)((v * k + 127) / 255);
        }
        row[3] = 255;
    }
}

bool Decompress(Jpeg& j, unsigned char* row, BoxScaler& scaler)
{
    if (setjmp(j.jump)) return false;
    jpeg_decompress_struct& c = j.cinfo;
    if (!jpeg_start_decompress(&c)) return false;
    bool ink = FourInk(c), inverted = c.saw_Adobe_marker;
    while (c.output_scanline < c.output_height)
    {
        JDIMENSION y = c.output_scanline;
        if (jpeg_read_scanlines(&c, &row, 1) != 1) return false;
        if (ink) InkToRgba(row, c.output_width, inverted);
        scaler.AddRow(int32_t(y), row);
    }
    jpeg_finish_decompress(&c);
    return true;
}

}  // namespace

bool PlanJpegFile(FILE* f, int32_t maxSide, ImagePlan& plan)
{
    Jpeg j;
    return fseek(f, 0, SEEK_SET) == 0 && Create(j) && ReadHeader(j, {f}, maxSide, plan);
}

bool PlanJpegMemory(const unsigned char* data, size_t size, int32_t maxSide, ImagePlan& plan)
{
    Jpeg j;
    return size <= ULONG_MAX && Create(j) && ReadHeader(j, {nullptr, data, size}, maxSide, plan);
}

bool DecodeJpeg(const unsigned char* data, size_t size, const ImagePlan& plan, int32_t maxSide,
                UILib::UIImagePixels& out)
{
    Jpeg j;
    ImagePlan read;
    if (!Create(j) || !ReadHeader(j, {nullptr, data, size}, maxSide, read) || !(read == plan)) return false;
    if (CountScans(data, size) > kMaxScans) return false;
    int32_t w = int32_t(j.cinfo.output_width), h = int32_t(j.cinfo.output_height), tw, th;
    ThumbSize(w, h, maxSide, tw, th);
    BoxScaler scaler;
    if (!scaler.Start(w, h, tw, th)) return false;
    std::vector<unsigned char> row(size_t(w) * 4);
    if (!Decompress(j, row.data(), scaler)) return false;
    scaler.Finish(out);
    OrientImage(out, plan.orientation);
    return true;
}

}  // namespace AppCore
