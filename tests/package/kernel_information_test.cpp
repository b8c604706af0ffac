// KernelInformation: the package's identity, icons, version, server name and path, menu entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "host/package.h"
#include "hostlib/host.h"
#include "package/ids.h"

namespace {

// Fixture for each test: loads the package into a fresh host and keeps the host's
// KernelInformation pointer, stopping the test in SetUp if either step fails.
class KernelInformationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(host.loadPackage(DD_PACKAGE_PATH), S_OK);
        ki = host.kernelInformation();
        ASSERT_NE(ki, nullptr);
    }

    // The string a member returns, with its result code; null stays distinguishable from empty.
    struct Answer {
        HRESULT hr;
        Bstr text;
    };
    // Calls the chosen member through a pointer to member, writing straight into a default Bstr,
    // so a member that leaves the output alone reads as null rather than as an empty string.
    Answer ask(HRESULT (IKernelInformation::*member)(BSTR*)) {
        Answer a{S_OK, {}};
        a.hr = (ki->*member)(&a.text);
        return a;
    }

    hostlib::Host host;
    IKernelInformation* ki = nullptr;
};

TEST_F(KernelInformationTest, ConstantsAreNewStringsOnEveryCall) {
    const struct {
        HRESULT (IKernelInformation::*member)(BSTR*);
        std::u16string_view expected;
    } cases[] = {
        {&IKernelInformation::get_ManufacturerName, u"TALVERNIK"},
        {&IKernelInformation::get_DeviceName, u"Q4T7 V03.02"},
        {&IKernelInformation::get_DeviceDescription, u"Flow()"},
        {&IKernelInformation::get_ServerName, u"KDXQVLHR500K90302.dll"},
        {&IKernelInformation::get_GetLocalVersion, u" 1.4.181.2"},
        {&IKernelInformation::get_ExternalHelpFile, u""},
    };
    for (const auto& c : cases) {
        // Asking twice and comparing the two pointers checks that a new string is allocated on
        // each call, not a shared constant.
        Answer first = ask(c.member), second = ask(c.member);
        EXPECT_EQ(first.hr, S_OK);
        ASSERT_FALSE(first.text.isNull()) << toUtf8(c.expected) << ": never a null string";
        EXPECT_EQ(first.text.view(), c.expected);
        EXPECT_NE(first.text.get(), second.text.get()) << "each call hands out a new string";
    }
    EXPECT_EQ(SysStringLen(ask(&IKernelInformation::get_GetLocalVersion).text.get()), 10u);
}

TEST_F(KernelInformationTest, StandardMenuEntries) {
    const struct {
        LONG id;
        const char16_t* expected;  // nullptr: a null string
    } cases[] = {
        {1, u"upload_variables"}, {2, u"upload_variables"}, {3, u"root_menu"},
        {4, u"__KDX__process_variables"}, {5, u"__KDX__process_variables"}, {6, u"__KDX__status_display"},
        {7, u""}, {12, u""},
        {0, nullptr}, {-1, nullptr}, {13, nullptr}, {INT32_MIN, nullptr}, {INT32_MAX, nullptr},
    };
    // Every id tested gets S_OK: ids 1 to 6 are named, 7 and 12 are empty but allocated, and the
    // ids outside that range here (0, -1, 13 and both 32-bit limits) give a null string.
    for (const auto& c : cases) {
        Bstr s;
        EXPECT_EQ(ki->get_StdMenuEntry(c.id, &s), S_OK) << c.id;
        if (!c.expected) {
            EXPECT_TRUE(s.isNull()) << c.id;
        } else {
            ASSERT_FALSE(s.isNull()) << c.id;
            EXPECT_EQ(s.view(), c.expected) << c.id;
        }
    }
}

TEST_F(KernelInformationTest, NoExtendedMenuEntries) {
    for (LONG index : {0, 1, -5, 99}) {
        Bstr s;
        EXPECT_EQ(ki->get_ExtMenuEntry(index, &s), S_OK);
        EXPECT_TRUE(s.isNull());
    }
    // The outputs start from values the member would not produce, so the checks below show that
    // the call leaves them as they were; the test owns name and frees it.
    LONG application = 42;
    BSTR name = SysAllocString(u"keep");
    BSTR description = nullptr;
    EXPECT_EQ(ki->GetExtMenuDescription(3, &application, &name, &description), S_OK);
    EXPECT_EQ(application, 42);
    EXPECT_EQ(bstrView(name), u"keep");
    EXPECT_EQ(description, nullptr);
    SysFreeString(name);
}

TEST_F(KernelInformationTest, ServerPathIsThePackageFolder) {
    Answer path = ask(&IKernelInformation::get_ServerPath);
    ASSERT_EQ(path.hr, S_OK);
    // canonical resolves relative parts and links, so the expected folder is the real one the
    // package was loaded from; it throws if the path does not exist.
    const auto expected = std::filesystem::canonical(DD_PACKAGE_PATH).parent_path().string();
    EXPECT_EQ(path.text.utf8(), expected);
}

TEST_F(KernelInformationTest, IconsAreNewPicturesOfTheirGroups) {
    // Both icon members run the same checks: two calls give two distinct pictures, each an icon
    // with a 32-pixel image at index 0 and a 16-pixel-wide one at index 1.
    for (auto member : {&IKernelInformation::get_ManufacturerIcon, &IKernelInformation::get_DeviceIcon}) {
        ComPtr<IPictureDisp> a, b;
        ASSERT_EQ((ki->*member)(&a), S_OK);
        ASSERT_EQ((ki->*member)(&b), S_OK);
        ASSERT_TRUE(a && b);
        EXPECT_NE(a.get(), b.get()) << "a new picture per call";
        SHORT type = 0;
        EXPECT_EQ(a->get_Type(&type), S_OK);
        EXPECT_EQ(type, PICTYPE_ICON);
        LONG count = 0, w = 0, h = 0;
        EXPECT_EQ(a->get_ImageCount(&count), S_OK);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(a->GetImageSize(0, &w, &h), S_OK);
        EXPECT_EQ(w, 32);
        EXPECT_EQ(h, 32);
        EXPECT_EQ(a->GetImageSize(1, &w, &h), S_OK);
        EXPECT_EQ(w, 16);
    }
}

// Application services whose loader and path fail with their own codes.
class FailingServices final : public RefCounted<FailingServices, IAppServices> {
public:
    // Both members fail without touching their output, so any output cleared in the checks below
    // was cleared by the package, not by these services.
    HRESULT get_Path(BSTR*) override { return E_ACCESSDENIED; }
    HRESULT LoadResPicture(VARIANT*, SHORT, IPictureDisp**) override { return E_INVALIDARG; }
};

TEST_F(KernelInformationTest, FailingLoaderAndPathReturnTheirCodesWithNoResult) {
    // The services exist once per apartment: a fresh thread makes them anew through the factory.
    platform::testing::setAppServicesFactory([](const ModuleDescriptor&, IAppServices** out) {
        *out = new FailingServices;
        (*out)->AddRef();
        return S_OK;
    });
    HRESULT icon = S_OK, path = S_OK;
    bool iconEmpty = false, pathEmpty = false;
    std::thread apartment([&] {
        // The outputs start as a non-null marker value, so a null afterwards shows the package
        // cleared them when the services failed.
        IPictureDisp* picture = reinterpret_cast<IPictureDisp*>(0x1);
        icon = ki->get_DeviceIcon(&picture);
        iconEmpty = picture == nullptr;
        BSTR text = reinterpret_cast<BSTR>(0x1);
        path = ki->get_ServerPath(&text);
        pathEmpty = text == nullptr;
    });
    apartment.join();
    // Reset once the thread has joined, so later tests get the default services again.
    platform::testing::setAppServicesFactory(nullptr);
    EXPECT_EQ(icon, E_INVALIDARG);
    EXPECT_TRUE(iconEmpty);
    EXPECT_EQ(path, E_ACCESSDENIED);
    EXPECT_TRUE(pathEmpty);

    std::thread creationFails([&] {
        // The factory is set and reset inside this new thread, so the services are made there, and
        // the creation code itself is expected back from the icon member.
        platform::testing::setAppServicesFactory([](const ModuleDescriptor&, IAppServices**) { return E_OUTOFMEMORY; });
        IPictureDisp* picture = nullptr;
        icon = ki->get_ManufacturerIcon(&picture);
        platform::testing::setAppServicesFactory(nullptr);
    });
    creationFails.join();
    EXPECT_EQ(icon, E_OUTOFMEMORY);
}

TEST_F(KernelInformationTest, EachClassOffersOnlyItsOwnInterfaces) {
    // A non-null marker again: a refused QueryInterface must also null its output.
    void* p = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(ki->QueryInterface(IDDDataModel::iid, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    IDDDataModel* dm = host.dataModel();
    ASSERT_NE(dm, nullptr);
    p = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(dm->QueryInterface(IKernelInformation::iid, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);

    // Both objects answer IDispatch even though each refuses the other's interface.
    for (IUnknown* object : {static_cast<IUnknown*>(ki), static_cast<IUnknown*>(dm)}) {
        ComPtr<IDispatch> viaDispatch;
        EXPECT_EQ(object->QueryInterface(IDispatch::iid, reinterpret_cast<void**>(&viaDispatch)), S_OK);
    }
    ComPtr<IUnknown> defaultFace;
    // Each object answers its own default interface id and refuses the other class's, here the
    // data model's default.
    EXPECT_EQ(ki->QueryInterface(IID__KernelInformation, reinterpret_cast<void**>(&defaultFace)), S_OK);
    ComPtr<IUnknown> otherDefault;
    EXPECT_EQ(ki->QueryInterface(IID__DDDataModel, reinterpret_cast<void**>(&otherDefault)), E_NOINTERFACE);
}

}  // namespace
