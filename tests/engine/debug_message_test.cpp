// The debug messenger's console text.
#include <gtest/gtest.h>

#include "engine/c_VulkanBase.h"

using namespace AppCore;

namespace
{
VkDebugUtilsMessengerCallbackDataEXT Data(int32_t id, const char* name, const char* text)
{
    // Only id, name and text are set. Zero-initialising leaves every label and object count at 0
    // and their pointers null.
    VkDebugUtilsMessengerCallbackDataEXT d{};
    d.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CALLBACK_DATA_EXT;
    d.messageIdNumber = id;
    d.pMessageIdName = name;
    d.pMessage = text;
    return d;
}
}  // namespace

TEST(DebugMessage, Layout)
{
    auto d = Data(-5, "VUID-x", "bad thing");
    VkDebugUtilsLabelEXT q{VK_STRUCTURE_TYPE_DEBUG_UTILS_LABEL_EXT, nullptr, "queueA", {}};
    VkDebugUtilsLabelEXT c{VK_STRUCTURE_TYPE_DEBUG_UTILS_LABEL_EXT, nullptr, "cmdB", {}};
    VkDebugUtilsObjectNameInfoEXT o{VK_STRUCTURE_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT, nullptr,
                                    VK_OBJECT_TYPE_IMAGE, 0xABCDEF0123ull, "myImage"};
    d.queueLabelCount = 1;
    d.pQueueLabels = &q;
    d.cmdBufLabelCount = 1;
    d.pCmdBufLabels = &c;
    d.objectCount = 1;
    d.pObjects = &o;
    // The severity comes first, then the type bits joined by " | " in braces. The handle
    // 0xABCDEF0123 prints in decimal as 737894400291 and again as lowercase hex.
    std::string s = FormatDebugMessage(
        VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT,
        VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT, &d);
    EXPECT_EQ(s,
              "Error: { General | Performance }:\n"
              "\tmessageIDName   = <VUID-x>\n"
              "\tmessageIdNumber = -5\n"
              "\tmessage         = <bad thing>\n"
              "\tQueue Labels:\n"
              "\t\tlableName = <queueA>\n"
              "\tCommandBuffer Labels:\n"
              "\t\tlabelName = <cmdB>\n"
              "\tObjects:\n"
              "\t\tObject 0\n"
              "\t\t\tobjectType   = Image\n"
              "\t\t\tobjectHandle = 737894400291 (0xabcdef0123)\n"
              "\t\t\tobjectName   = <myImage>\n");
}

TEST(DebugMessage, NullTextsUnknownSeverityAndNoTypes)
{
    auto d = Data(7, nullptr, nullptr);
    // 2 is no known severity bit, so it prints as "invalid ( 2 )". Zero types give "{}", null
    // texts print as "<>", and sections with zero counts are left out.
    std::string s = FormatDebugMessage(static_cast<VkDebugUtilsMessageSeverityFlagBitsEXT>(2), 0, &d);
    EXPECT_EQ(s,
              "invalid ( 2 ): {}:\n"
              "\tmessageIDName   = <>\n"
              "\tmessageIdNumber = 7\n"
              "\tmessage         = <>\n");
}

TEST(DebugMessage, FilteredIdsPrintNothing)
{
    for (uint32_t id : {0x80B9B20Au, 0xAB749A6Du})
    {
        // messageIdNumber is signed, so each filtered id is cast to int32_t. For them the
        // formatter returns an empty string, and the callback returns VK_FALSE without writing to
        // stdout.
        auto d = Data((int32_t)id, "x", "y");
        EXPECT_EQ(FormatDebugMessage(VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT, 1, &d), "");
        testing::internal::CaptureStdout();
        EXPECT_EQ(DebugReportCallback(VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT, 1, &d, nullptr),
                  VK_FALSE);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

TEST(DebugMessage, EveryObjectListed)
{
    // 300 objects, all listed as Object 0 to Object 299. The unknown type 123456 prints as its hex
    // 1e240, and a null name leaves out the objectName line.
    std::vector<VkDebugUtilsObjectNameInfoEXT> objects(
        300, VkDebugUtilsObjectNameInfoEXT{VK_STRUCTURE_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT, nullptr,
                                           static_cast<VkObjectType>(123456), 0, nullptr});
    auto d = Data(1, "n", "m");
    d.objectCount = 300;
    d.pObjects = objects.data();
    std::string s = FormatDebugMessage(VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT, 2, &d);
    EXPECT_NE(s.find("\t\tObject 299\n"), std::string::npos);
    EXPECT_EQ(s.find("\t\tObject 300\n"), std::string::npos);
    EXPECT_NE(s.find("objectType   = invalid ( 1e240 )"), std::string::npos);
    EXPECT_NE(s.find("objectHandle = 0 (0x0)"), std::string::npos);
    EXPECT_EQ(s.find("objectName"), std::string::npos);
}
