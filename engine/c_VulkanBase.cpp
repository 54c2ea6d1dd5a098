/*
 * Brings Vulkan up in the order InitVulkan fixes: loader library, instance, window surface,
 * device, then swapchain; each step returns false or throws on failure. The one process-wide
 * dispatcher is filled in stages: first from vkGetInstanceProcAddr, then from the instance, and
 * later from the device. The destructor undoes this in reverse and closes the library last,
 * because every dispatched function lives in it. The debug messenger is created only when the
 * instance offers debug utils; it formats each message and keeps atomic error and warning counts.
 */
#include "engine/c_VulkanBase.h"

#include <dlfcn.h>

#include <atomic>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include <GLFW/glfw3.h>

// The one process-wide dynamic dispatcher of the Vulkan bindings.
VULKAN_HPP_DEFAULT_DISPATCH_LOADER_DYNAMIC_STORAGE

namespace AppCore
{

// Atomic because the callback runs on whichever thread made the Vulkan call that produced the
// message.
static std::atomic<int> debugErrors{0};
static std::atomic<int> debugWarnings{0};

int DebugErrorCount() { return debugErrors.load(); }
int DebugWarningCount() { return debugWarnings.load(); }

VulkanBase::VulkanBase(bool& readyFlag) : ready(readyFlag)
{
    // VK_HEADER_VERSION_COMPLETE is the packed version of the headers this was compiled against.
    vulkanParameters.headerVersion = VK_HEADER_VERSION_COMPLETE;
}

void VulkanBase::WaitDeviceIdle() const
{
    // Calls the C entry point through the dispatcher and drops its result, so no exception can
    // escape.
    if (device) (void)VULKAN_HPP_DEFAULT_DISPATCHER.vkDeviceWaitIdle(static_cast<VkDevice>(device.get()));
}

VulkanBase::~VulkanBase()
{
    // Waits first so nothing below is destroyed while the GPU uses it; each later reset destroys a
    // child before its parent.
    WaitDeviceIdle();
    // The views go before the swapchain whose images they view; images only holds handles that the
    // swapchain owns.
    swapChain.imageViews.clear();
    swapChain.images.clear();
    swapChain.handle.reset();
    surface.reset();
    device.reset();
    debugMessenger.reset();
    instanceOwner.reset();
    // Closed only after every Vulkan object is gone, since the dispatcher's function pointers
    // point into this library.
    if (vulkanLibrary) dlclose(vulkanLibrary);
}

bool VulkanBase::InitVulkan(WindowParameters window)
{
    std::cout << "------------------ INITIALIZING VULKAN USING HEADER PATCH VERSION: " << VK_HEADER_VERSION
              << " ------------------" << std::endl;
    windowParameters = window;
    try
    {
        // Stops at the first failing step. The surface must exist before CreateDevice, which asks
        // each queue family whether it can present to that surface.
        if (!CheckVulkanLibrary() || !CreateInstance() || !CreatePresentationSurface() || !CreateDevice())
            return false;
        // Mailbox, color-attachment use and three images are passed as the desired values.
        CreateSwapChain(vk::PresentModeKHR::eMailbox, vk::ImageUsageFlagBits::eColorAttachment, 3);
        return true;
    }
    catch (const std::exception& e)
    {
        std::cout << "Caught Exception: Failed to load vulkan library!" << 62 << std::endl;
        std::cout << "\t" << e.what() << std::endl;  // the real cause
        return false;
    }
}

bool VulkanBase::CheckVulkanLibrary()
{
    // A library left open by an earlier call is reused.
    if (!vulkanLibrary)
    {
        // Tries the unversioned name first, then the .so.1 name; the throw is caught in
        // InitVulkan.
        vulkanLibrary = dlopen("libvulkan.so", RTLD_NOW);
        if (!vulkanLibrary) vulkanLibrary = dlopen("libvulkan.so.1", RTLD_NOW);
        if (!vulkanLibrary) throw std::runtime_error("Failed to load vulkan library!");
    }
    getInstanceProcAddr =
        reinterpret_cast<PFN_vkGetInstanceProcAddr>(dlsym(vulkanLibrary, "vkGetInstanceProcAddr"));
    if (!getInstanceProcAddr) throw std::runtime_error("Failed to load vulkan library!");
    // Loads the global entry points, such as enumeration and instance creation, that
    // CreateInstance calls.
    VULKAN_HPP_DEFAULT_DISPATCHER.init(getInstanceProcAddr);
    if (!glfwVulkanSupported())
    {
        std::cout << "Could not load Vulkan library!" << std::endl;
        return false;
    }
    return true;
}

std::vector<const char*> VulkanBase::GetRequiredInstanceExtensions()
{
    uint32_t count = 0;
    const char** names = glfwGetRequiredInstanceExtensions(&count);
    // GLFW returns null on error, and the empty list then requires no extensions. The strings stay
    // owned by GLFW.
    if (!names) return {};
    return std::vector<const char*>(names, names + count);
}

bool VulkanBase::CheckExtensionAvailability(const char* name,
                                            const std::vector<vk::ExtensionProperties>& available) const
{
    return VulkanExtensionsAndFeatures::CheckExtensionAvailability(name, available);
}

static const vk::DebugUtilsMessengerCreateInfoEXT& MessengerInfo()
{
    // Built once. Only warning and error severities are requested, so info and verbose messages
    // never reach the callback. The cast adapts the callback's C signature to the pointer type the
    // bindings expect.
    static const vk::DebugUtilsMessengerCreateInfoEXT info(
        {},
        vk::DebugUtilsMessageSeverityFlagBitsEXT::eWarning | vk::DebugUtilsMessageSeverityFlagBitsEXT::eError,
        vk::DebugUtilsMessageTypeFlagBitsEXT::eGeneral | vk::DebugUtilsMessageTypeFlagBitsEXT::eValidation |
            vk::DebugUtilsMessageTypeFlagBitsEXT::ePerformance,
        reinterpret_cast<PFN_vkDebugUtilsMessengerCallbackEXT>(&DebugReportCallback), nullptr);
    return info;
}

vk::UniqueDebugUtilsMessengerEXT VulkanBase::CreateDebugUtilsMessenger(vk::Instance& instance)
{
    return instance.createDebugUtilsMessengerEXTUnique(MessengerInfo());
}

bool VulkanBase::CreateInstance()
{
    // This entry point exists only from Vulkan 1.1 on, so a null lookup without an instance means
    // a 1.0 implementation.
    if (!getInstanceProcAddr(nullptr, "vkEnumerateInstanceVersion"))
    {
        std::cout << "Vulkan implementation is version 1.0.  Version 1.1 or higher is required." << std::endl;
        return false;
    }
    std::vector<vk::ExtensionProperties> available = vk::enumerateInstanceExtensionProperties();
    std::vector<const char*> enable;
    for (const char* name : GetRequiredInstanceExtensions())
    {
        // Every extension GLFW needs is mandatory; debug utils, added below, is optional.
        if (!CheckExtensionAvailability(name, available))
        {
            std::cout << "Could not find instance extension named \"" << name << "\"!" << std::endl;
            return false;
        }
        enable.push_back(name);
    }
    debugUtilsEnabled = CheckExtensionAvailability(VK_EXT_DEBUG_UTILS_EXTENSION_NAME, available);
    if (debugUtilsEnabled) enable.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);

    vk::ApplicationInfo app("AppCore", VK_MAKE_API_VERSION(0, 1, 0, 0), "AppCore Engine",
                            VK_MAKE_API_VERSION(0, 1, 0, 0), VK_API_VERSION_1_2);
    // No layers are enabled; the extension list is the GLFW set plus debug utils when offered.
    vk::InstanceCreateInfo info({}, &app, 0, nullptr, (uint32_t)enable.size(), enable.data());
    // The deleter carries the default dispatcher explicitly. The init that follows loads
    // instance-level functions, which the messenger and device enumeration need.
    instanceOwner = vk::UniqueInstance(vk::createInstance(info),
                                       vk::ObjectDestroy<vk::NoParent, VULKAN_HPP_DEFAULT_DISPATCHER_TYPE>(
                                           nullptr, VULKAN_HPP_DEFAULT_DISPATCHER));
    vulkanParameters.instance = instanceOwner.get();
    VULKAN_HPP_DEFAULT_DISPATCHER.init(vulkanParameters.instance);
    std::cout << "--- VulkanBase::CreateInstance    Created Vulkan Instance " << std::endl;

    // The packed version is split for printing; for example, 1.3.250 prints as 1 3 250.
    uint32_t v = vk::enumerateInstanceVersion();
    vulkanParameters.instanceVersion = v;
    std::cout << "--- VulkanBase::CreateInstance    Instance Version " << VK_API_VERSION_MAJOR(v) << " "
              << VK_API_VERSION_MINOR(v) << " " << VK_API_VERSION_PATCH(v) << std::endl;

    if (debugUtilsEnabled)
    {
        debugMessenger = CreateDebugUtilsMessenger(vulkanParameters.instance);
        std::cout << "--- VulkanBase::CreateInstance    Enabled Debug Extension" << std::endl;
    }
    return true;
}

bool VulkanBase::CreatePresentationSurface()
{
    VkSurfaceKHR raw = VK_NULL_HANDLE;
    // On failure nothing is stored, and InitVulkan stops before CreateDevice.
    if (glfwCreateWindowSurface(static_cast<VkInstance>(vulkanParameters.instance), windowParameters.window,
                                nullptr, &raw) != VK_SUCCESS)
    {
        std::cout << "Window surface creation failed" << std::endl;
        return false;
    }
    // Any earlier surface is destroyed before the new one is adopted; the deleter destroys it
    // through the instance it belongs to.
    surface.reset();
    surface = vk::UniqueSurfaceKHR(vk::SurfaceKHR(raw),
                                   vk::ObjectDestroy<vk::Instance, VULKAN_HPP_DEFAULT_DISPATCHER_TYPE>(
                                       vulkanParameters.instance, nullptr, VULKAN_HPP_DEFAULT_DISPATCHER));
    std::cout << "--- VulkanBase::CreatePresentationSurface     Created Vulkan Surface" << std::endl;
    return true;
}

// ---- debug messenger ----

static const char* Text(const char* s) { return s ? s : ""; }

std::string FormatDebugMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity, uint32_t messageTypes,
                               const VkDebugUtilsMessengerCallbackDataEXT* data)
{
    uint32_t id = (uint32_t)data->messageIdNumber;
    // These two message IDs are dropped: the empty text tells DebugReportCallback neither to print
    // nor to count them.
    if (id == 0x80B9B20Au || id == 0xAB749A6Du) return "";
    // Stays {} when none of the three known type bits is set.
    std::string types = "{}";
    if (messageTypes &
        (VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
         VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT))
    {
        std::string words;
        // Joins the set bits in a fixed order; general plus validation gives { General |
        // Validation }.
        auto add = [&](uint32_t bit, const char* word)
        {
            if (!(messageTypes & bit)) return;
            if (!words.empty()) words += " | ";
            words += word;
        };
        add(VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT, "General");
        add(VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT, "Validation");
        add(VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT, "Performance");
        types = "{ " + words + " }";
    }
    std::ostringstream out;
    out << vk::to_string(static_cast<vk::DebugUtilsMessageSeverityFlagBitsEXT>(severity)) << ": " << types
        << ":\n";
    // Text turns null strings into empty ones, so an absent name prints as <>.
    out << "\tmessageIDName   = <" << Text(data->pMessageIdName) << ">\n";
    out << "\tmessageIdNumber = " << data->messageIdNumber << "\n";
    out << "\tmessage         = <" << Text(data->pMessage) << ">\n";
    // Each label and object list is printed only when its count is positive and its pointer is
    // non-null.
    if (data->queueLabelCount > 0 && data->pQueueLabels)
    {
        out << "\tQueue Labels:\n";
        for (uint32_t i = 0; i < data->queueLabelCount; i++)
            out << "\t\tlableName = <" << Text(data->pQueueLabels[i].pLabelName) << ">\n";
    }
    if (data->cmdBufLabelCount > 0 && data->pCmdBufLabels)
    {
        out << "\tCommandBuffer Labels:\n";
        for (uint32_t i = 0; i < data->cmdBufLabelCount; i++)
            out << "\t\tlabelName = <" << Text(data->pCmdBufLabels[i].pLabelName) << ">\n";
    }
    if (data->objectCount > 0 && data->pObjects)
    {
        out << "\tObjects:\n";
        for (uint32_t i = 0; i < data->objectCount; i++)
        {
            const VkDebugUtilsObjectNameInfoEXT& o = data->pObjects[i];
            out << "\t\tObject " << i << "\n";
            out << "\t\t\tobjectType   = " << vk::to_string(static_cast<vk::ObjectType>(o.objectType))
                << "\n";
            // std::dec restores decimal output after the hex form of the handle.
            out << "\t\t\tobjectHandle = " << o.objectHandle << " (0x" << std::hex << o.objectHandle
                << std::dec << ")\n";
            if (o.pObjectName) out << "\t\t\tobjectName   = <" << o.pObjectName << ">\n";
        }
    }
    return out.str();
}

VKAPI_ATTR VkBool32 VKAPI_CALL DebugReportCallback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                   uint32_t messageTypes,
                                                   const VkDebugUtilsMessengerCallbackDataEXT* data,
                                                   void* userData)
{
    std::string text = FormatDebugMessage(severity, messageTypes, data);
    if (text.empty()) return VK_FALSE;
    // Severity carries a single bit, so at most one counter grows per message.
    if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) debugErrors++;
    if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT) debugWarnings++;
    std::cout << text << std::flush;
    // VK_FALSE lets the Vulkan call that raised the message continue; applications are required to
    // return it.
    return VK_FALSE;
}

}  // namespace AppCore
