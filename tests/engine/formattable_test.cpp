// The format table and the numeric-format predicates, checked against the installed Vulkan registry.
#include "engine/VkFormatTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// One <format> element of the registry, with the attribute values the table is compared against.
struct RegistryFormat
{
    std::string name;
    std::string cls;
    uint32_t blockSize = 0, texelsPerBlock = 0;
    // Stays 1, 1, 1 for formats whose element has no blockExtent attribute.
    uint32_t extent[3] = {1, 1, 1};
    // One (kind, bits) pair per <component>, in element order: kind 1 to 6 for a name starting R,
    // G, B, A, D or S, and bits 0xFFFFFFFF when the registry says "compressed".
    std::vector<std::pair<uint32_t, uint32_t>> components;
};

// Reads the whole file into a string; a file that cannot be opened gives an empty string, and then
// no formats or values are found.
std::string ReadFile(const char* path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Returns the quoted value of attribute `name` in an opening tag, or "" when it is absent; the
// leading space in the key keeps `name` from matching the end of a longer attribute name. For
// example, in `<component name="G" bits="8"`, Attr(tag, "bits") gives "8".
std::string Attr(const std::string& tag, const char* name)
{
    std::string key = std::string(" ") + name + "=\"";
    size_t p = tag.find(key);
    if (p == std::string::npos) return "";
    p += key.size();
    return tag.substr(p, tag.find('"', p) - p);
}

// Walks each <format ...> that starts between <formats> and </formats>, cutting out its text up to
// </format>. The opening tag alone gives the format's attributes, and the rest is scanned for
// <component> tags. Formats come out in registry order.
std::vector<RegistryFormat> ReadRegistryFormats()
{
    std::string xml = ReadFile("/usr/share/vulkan/registry/vk.xml");
    std::vector<RegistryFormat> out;
    size_t pos = xml.find("<formats>");
    size_t end = xml.find("</formats>");
    while ((pos = xml.find("<format ", pos)) != std::string::npos && pos < end)
    {
        size_t close = xml.find("</format>", pos);
        std::string block = xml.substr(pos, close - pos);
        std::string head = block.substr(0, block.find('>'));
        RegistryFormat f;
        f.name = Attr(head, "name");
        f.cls = Attr(head, "class");
        f.blockSize = std::stoul(Attr(head, "blockSize"));
        f.texelsPerBlock = std::stoul(Attr(head, "texelsPerBlock"));
        std::string ext = Attr(head, "blockExtent");
        if (!ext.empty()) sscanf(ext.c_str(), "%u,%u,%u", &f.extent[0], &f.extent[1], &f.extent[2]);
        size_t c = 0;
        while ((c = block.find("<component ", c)) != std::string::npos)
        {
            std::string tag = block.substr(c, block.find('>', c) - c);
            std::string n = Attr(tag, "name"), bits = Attr(tag, "bits");
            // Position in "RGBADS" plus one: "G" gives 2 and "S" gives 6; a letter outside the set
            // gives npos + 1, which wraps to 0.
            uint32_t kind = std::string("RGBADS").find(n[0]) + 1;
            f.components.push_back({kind, bits == "compressed" ? 0xFFFFFFFFu : (uint32_t)std::stoul(bits)});
            c += tag.size();
        }
        out.push_back(f);
        // The next search starts at this element's end, so its components are not read again.
        pos = close;
    }
    return out;
}

// Enumerant values from the installed header, which comes from the same registry.
std::map<std::string, uint32_t> ReadFormatValues()
{
    std::string h = ReadFile("/usr/include/vulkan/vulkan_core.h");
    std::map<std::string, uint32_t> values;
    // Only lines indented four spaces with a decimal value match, so an alias given as another
    // enumerant's name is not picked up.
    std::regex re("\\n    (VK_FORMAT_[A-Za-z0-9_]+) = ([0-9]+),");
    for (std::sregex_iterator it(h.begin(), h.end(), re), e; it != e; ++it)
        values[(*it)[1]] = std::stoul((*it)[2]);
    return values;
}

// The value ranges the table covers: 184 core formats plus four extension blocks of 8, 14, 34 and
// 2, which sums to the 242 checked below.
bool InTable(uint32_t v)
{
    return (v >= 1 && v <= 184) || (v >= 1000054000 && v <= 1000054007) ||
           (v >= 1000066000 && v <= 1000066013) || (v >= 1000156000 && v <= 1000156033) ||
           (v >= 1000340000 && v <= 1000340001);
}

// Both files are parsed once for the suite; the static members are shared by every TEST_F of this
// fixture.
struct Fixture : ::testing::Test
{
    static void SetUpTestSuite()
    {
        formats = ReadRegistryFormats();
        values = ReadFormatValues();
    }
    static std::vector<RegistryFormat> formats;
    static std::map<std::string, uint32_t> values;
};
std::vector<RegistryFormat> Fixture::formats;
std::map<std::string, uint32_t> Fixture::values;

}  // namespace

TEST_F(Fixture, EveryTableFormatMatchesTheRegistry)
{
    std::set<std::string> classSet;
    for (auto& f : formats) classSet.insert(f.cls);
    // Class numbers are the 1-based positions of the distinct class names in this sorted order,
    // leaving 0 for formats without one, as UNDEFINED and formats outside the table expect.
    std::vector<std::string> classes(classSet.begin(),
                                     classSet.end());  // std::string orders by character code
    ASSERT_EQ(classes.size(), 82u);

    int inTable = 0;
    for (auto& f : formats)
    {
        ASSERT_TRUE(values.count(f.name)) << f.name;
        VkFormat fmt = (VkFormat)values[f.name];
        // A registry format outside the covered ranges must have no record and class 0.
        if (!InTable(values[f.name]))
        {
            EXPECT_EQ(FormatComponentInfo(fmt), nullptr) << f.name;
            EXPECT_EQ(FormatCompatibilityClass(fmt), 0u) << f.name;
            continue;
        }
        ++inTable;
        SCOPED_TRACE(f.name);
        uint32_t cls = std::find(classes.begin(), classes.end(), f.cls) - classes.begin() + 1;
        EXPECT_EQ(FormatCompatibilityClass(fmt), cls);
        ASSERT_EQ(FormatComponentCount(fmt), f.components.size());
        const AppCore::FormatComponent* comps = FormatComponentInfo(fmt);
        ASSERT_NE(comps, nullptr);
        // All four slots are compared, so slots past the component count must read kind 0 and bits
        // 0.
        for (size_t i = 0; i < 4; ++i)
        {
            auto want = i < f.components.size() ? f.components[i] : std::pair<uint32_t, uint32_t>{0, 0};
            EXPECT_EQ(comps[i].kind, want.first);
            EXPECT_EQ(comps[i].bits, want.second);
        }
        // The whole record sits before its components; reach it through the array's position.
        auto* info = reinterpret_cast<const AppCore::FORMAT_INFO*>(
            reinterpret_cast<const char*>(comps) - offsetof(AppCore::FORMAT_INFO, components));
        EXPECT_EQ(info->blockSize, f.blockSize);
        EXPECT_EQ(info->texelsPerBlock, f.texelsPerBlock);
        EXPECT_EQ(info->blockExtent[0], f.extent[0]);
        EXPECT_EQ(info->blockExtent[1], f.extent[1]);
        EXPECT_EQ(info->blockExtent[2], f.extent[2]);
    }
    EXPECT_EQ(inTable, 242);  // plus VK_FORMAT_UNDEFINED: 243 entries
}

// Each predicate must be true exactly for covered formats whose name holds "_" plus its numeric
// format, except three depth-stencil formats that name two. The counts then fix how many such
// formats the table has.
TEST_F(Fixture, PredicatesFollowTheNumericFormatInTheName)
{
    struct Pred
    {
        const char* nf;
        bool (*fn)(VkFormat);
        int count;
    };
    const Pred preds[] = {
        {"UNORM", FormatIsUNORM, 89},     {"SNORM", FormatIsSNORM, 17},   {"USCALED", FormatIsUSCALED, 13},
        {"SSCALED", FormatIsSSCALED, 13}, {"UINT", FormatIsUINT, 22},     {"SINT", FormatIsSINT, 21},
        {"SRGB", FormatIsSRGB, 33},       {"SFLOAT", FormatIsSFLOAT, 28}, {"UFLOAT", FormatIsUFLOAT, 3}};
    const std::set<std::string> mixed = {"VK_FORMAT_D16_UNORM_S8_UINT", "VK_FORMAT_D24_UNORM_S8_UINT",
                                         "VK_FORMAT_D32_SFLOAT_S8_UINT"};
    for (const Pred& p : preds)
    {
        int count = 0;
        for (auto& f : formats)
        {
            uint32_t v = values[f.name];
            bool want = InTable(v) && !mixed.count(f.name) &&
                        f.name.find(std::string("_") + p.nf) != std::string::npos;
            EXPECT_EQ(p.fn((VkFormat)v), want) << p.nf << " " << f.name;
            count += p.fn((VkFormat)v);
        }
        EXPECT_EQ(count, p.count) << p.nf;
        EXPECT_FALSE(p.fn(VK_FORMAT_UNDEFINED));
    }
}

TEST(FormatTable, Lookups)
{
    EXPECT_EQ(FormatComponentCount(VK_FORMAT_R8G8B8A8_UNORM), 4u);
    EXPECT_EQ(FormatComponentCount(VK_FORMAT_D24_UNORM_S8_UINT), 2u);
    // A two-plane format gets a component count of 0.
    EXPECT_EQ(FormatComponentCount(VK_FORMAT_G8_B8R8_2PLANE_444_UNORM), 0u);
    EXPECT_EQ(FormatCompatibilityClass(VK_FORMAT_ASTC_10x10_SFLOAT_BLOCK), 45u);
    EXPECT_EQ(FormatCompatibilityClass(VK_FORMAT_S8_UINT), 82u);
    EXPECT_EQ(FormatCompatibilityClass(VK_FORMAT_UNDEFINED), 0u);
    EXPECT_EQ(FormatCompatibilityClass(VK_FORMAT_A1R5G5B5_UNORM_PACK16), 14u);
    EXPECT_EQ(FormatCompatibilityClass(VK_FORMAT_G10X6_B10X6R10X6_2PLANE_420_UNORM_3PACK16), 1u);

    // UNDEFINED has a record with four empty components, though its class is 0.
    const AppCore::FormatComponent* undef = FormatComponentInfo(VK_FORMAT_UNDEFINED);
    ASSERT_NE(undef, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(undef[i].kind == 0 && undef[i].bits == 0);

    const AppCore::FormatComponent* bc1 = FormatComponentInfo(VK_FORMAT_BC1_RGB_UNORM_BLOCK);
    ASSERT_NE(bc1, nullptr);
    EXPECT_TRUE(bc1[0].kind == 1 && bc1[0].bits == 0xFFFFFFFFu);
    EXPECT_TRUE(bc1[1].kind == 2 && bc1[1].bits == 0xFFFFFFFFu);
    EXPECT_TRUE(bc1[2].kind == 3 && bc1[2].bits == 0xFFFFFFFFu);
    EXPECT_TRUE(bc1[3].kind == 0 && bc1[3].bits == 0);

    for (VkFormat f : {VK_FORMAT_BC4_SNORM_BLOCK, VK_FORMAT_BC5_SNORM_BLOCK, VK_FORMAT_EAC_R11_SNORM_BLOCK})
    {
        EXPECT_TRUE(FormatIsSNORM(f));
        EXPECT_FALSE(FormatIsSRGB(f));
    }
    EXPECT_TRUE(FormatIsSRGB(VK_FORMAT_BC1_RGB_SRGB_BLOCK));
    EXPECT_TRUE(FormatIsSRGB(VK_FORMAT_R8G8B8A8_SRGB));
    EXPECT_FALSE(FormatIsUNORM(VK_FORMAT_D16_UNORM_S8_UINT));
    EXPECT_FALSE(FormatIsUINT(VK_FORMAT_D16_UNORM_S8_UINT));
    EXPECT_TRUE(FormatIsUNORM(VK_FORMAT_X8_D24_UNORM_PACK32));
}
