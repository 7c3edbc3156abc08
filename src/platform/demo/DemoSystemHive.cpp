// HKLM\System: the control set with its link, the machine environment, computer name, services.
// No section of the scan walks this hive, yet every path here names an existing file so that the
// machine is consistent for the other tools.

#include "platform/demo/DemoBuilder.h"
#include "platform/text/Encoding.h"

namespace lx::platform::demo {

namespace {

// Creates the service's subkey under services and fills it. ImagePath is written as REG_EXPAND_SZ
// only when expand is set, and as REG_SZ otherwise; every call in this file passes false.
// ErrorControl is always 1 and ObjectName is always LocalSystem.
void service(DemoBuilder& b, RegKey& services, const char* name, const char* display,
             std::uint32_t type, std::uint32_t start, const char* imagePath, bool expand) {
    RegKey& k = DemoBuilder::sub(services, name);
    DemoBuilder::sz(k, "DisplayName", display);
    if (expand)
        DemoBuilder::expandSz(k, "ImagePath", imagePath);
    else
        DemoBuilder::sz(k, "ImagePath", imagePath);
    DemoBuilder::dword(k, "Type", type);
    DemoBuilder::dword(k, "Start", start);
    DemoBuilder::dword(k, "ErrorControl", 1);
    DemoBuilder::sz(k, "ObjectName", "LocalSystem");
}

} // namespace

// Builds the System hive in a fixed order: Select, the CurrentControlSet link, then
// ControlSet001's Control and Services subtrees, and last the ref calls for the files the demo
// entries name.
void writeSystemHive(DemoBuilder& b) {
    RegKey& select = b.hklm("System\\Select");
    // Current, Default and LastKnownGood all pick set 1, so they agree with ControlSet001, the set
    // the link below points to and the only set written here.
    DemoBuilder::dword(select, "Current", 1);
    DemoBuilder::dword(select, "Default", 1);
    DemoBuilder::dword(select, "Failed", 0);
    DemoBuilder::dword(select, "LastKnownGood", 1);

    // CurrentControlSet is a registry link to ControlSet001, as Wine keeps it.
    RegKey& ccs = b.hklm("System\\CurrentControlSet");
    // The key is flagged as a link and carries no values of its own besides SymbolicLinkValue. Its
    // REG_LINK data is the target path as UTF-16 bytes, not UTF-8.
    ccs.isLink = true;
    ccs.setValue("SymbolicLinkValue", REG_LINK,
                 text::utf16ToBytes(u"\\Registry\\Machine\\System\\ControlSet001"));

    // The trailing backslash lets each subkey name be appended directly, as in cs +
    // "Control\\Windows".
    const std::string cs = "System\\ControlSet001\\";
    RegKey& name = b.hklm(cs + "Control\\ComputerName\\ComputerName");
    DemoBuilder::sz(name, "ComputerName", "LUMIVEX-DEMO");

    RegKey& sm = b.hklm(cs + "Control\\Session Manager");
    DemoBuilder::multiSz(sm, "BootExecute", {"autocheck autochk *"});
    DemoBuilder::dword(sm, "CriticalSectionTimeout", 2592000);
    RegKey& env = b.hklm(cs + "Control\\Session Manager\\Environment");
    DemoBuilder::expandSz(env, "ComSpec", "%SystemRoot%\\system32\\cmd.exe");
    DemoBuilder::expandSz(env, "Path",
                          "%SystemRoot%\\system32;%SystemRoot%;%SystemRoot%\\system32\\wbem");
    DemoBuilder::sz(env, "PATHEXT", ".COM;.EXE;.BAT;.CMD;.VBS;.VBE;.JS;.JSE;.WSF;.WSH;.MSC");
    DemoBuilder::expandSz(env, "TEMP", "%SystemRoot%\\TEMP");
    DemoBuilder::expandSz(env, "TMP", "%SystemRoot%\\TEMP");
    DemoBuilder::expandSz(env, "windir", "%SystemRoot%");
    DemoBuilder::sz(env, "OS", "Windows_NT");
    // Matches the machine's bitness: "AMD64" when b.win64() is true, "x86" otherwise.
    DemoBuilder::sz(env, "PROCESSOR_ARCHITECTURE", b.win64() ? "AMD64" : "x86");
    DemoBuilder::sz(env, "NUMBER_OF_PROCESSORS", "2");
    DemoBuilder::sz(env, "ProgramData", "C:\\ProgramData");
    DemoBuilder::sz(env, "ALLUSERSPROFILE", "C:\\ProgramData");
    DemoBuilder::sz(env, "PUBLIC", "C:\\users\\Public");
    RegKey& known = b.hklm(cs + "Control\\Session Manager\\KnownDLLs");
    // Each name maps to itself plus ".dll"; for example, "kernel32" gets the data "kernel32.dll".
    for (const char* dll : {"kernel32", "user32", "ole32", "oleaut32", "shell32", "comctl32"})
        DemoBuilder::sz(known, dll, std::string(dll) + ".dll");
    DemoBuilder::expandSz(known, "DllDirectory", "%SystemRoot%\\system32");

    RegKey& windows = b.hklm(cs + "Control\\Windows");
    DemoBuilder::expandSz(windows, "Directory", "%SystemRoot%");
    DemoBuilder::expandSz(windows, "SystemDirectory", "%SystemRoot%\\system32");
    DemoBuilder::dword(windows, "CSDVersion", 0x100);
    DemoBuilder::sz(b.hklm(cs + "Control\\ProductOptions"), "ProductType", "WinNT");
    RegKey& tz = b.hklm(cs + "Control\\TimeZoneInformation");
    DemoBuilder::sz(tz, "TimeZoneKeyName", "UTC");
    DemoBuilder::sz(tz, "StandardName", "Coordinated Universal Time");
    DemoBuilder::dword(tz, "Bias", 0);
    RegKey& cp = b.hklm(cs + "Control\\Nls\\CodePage");
    DemoBuilder::sz(cp, "ACP", "65001");
    DemoBuilder::sz(cp, "OEMCP", "437");
    // Wine keeps its display adapter under the display class; the demo device is a system one.
    RegKey& devices = b.hklm(cs + "Control\\Class\\{4d36e97d-e325-11ce-bfc1-08002be10318}");
    // The empty value name writes the key's default value.
    DemoBuilder::sz(devices, "", "System devices");
    DemoBuilder::sz(devices, "Class", "System");
    RegKey& device = DemoBuilder::sub(devices, "9000");
    DemoBuilder::sz(device, "DriverDesc", "Demo System Device");
    DemoBuilder::sz(device, "ProviderName", "Demo Devices");
    DemoBuilder::sz(device, "DriverVersion", "1.0.0.0");
    // Called only to create the empty Properties key; its returned reference is ignored.
    DemoBuilder::sub(devices, "Properties");

    RegKey& profile = b.hklm(cs + "Hardware Profiles\\Current\\Software\\Fonts");
    DemoBuilder::dword(profile, "LogPixels", 96);

    // Started on demand only: Wine starts automatic services and drivers when it boots the
    // machine, and these files are placeholders. Wine's own services are left to Wine.
    RegKey& services = b.hklm(cs + "Services");
    // Type 1 marks a kernel driver and start 3 means demand start. Driver ImagePaths are relative
    // to the Windows folder.
    service(b, services, "Tcpip", "TCP/IP Protocol Driver", 1, 3, "system32\\drivers\\tcpip.sys",
            false);
    service(b, services, "Null", "Null", 1, 3, "system32\\drivers\\null.sys", false);
    service(b, services, "Beep", "Beep", 1, 3, "system32\\drivers\\beep.sys", false);
    service(b, services, "DemoCodec", "Demo Codec Driver", 1, 3, "system32\\drivers\\democodec.sys",
            false);
    // Type 0x10 marks a service running in its own process. The path is quoted because Program
    // Files holds a space. The c_str() pointer comes from a temporary that lives until service
    // returns.
    service(b, services, "DemoSuiteService", "Demo Suite Service", 0x10, 3,
            ("\"" + b.programFiles(Bits::Native) + "\\Demo Suite\\demosvc.exe\"").c_str(), false);
    RegKey& eventSource = b.hklm(cs + "Services\\EventLog\\Application\\DemoSuite");
    DemoBuilder::expandSz(eventSource, "EventMessageFile", "%SystemRoot%\\system32\\demo01.dll");
    // 7 combines the error, warning and information event types (1 | 2 | 4).
    DemoBuilder::dword(eventSource, "TypesSupported", 7);
    // These are the files named by the event source, DemoCodec and DemoSuiteService.
    // %SystemRoot%\system32\demo01.dll and the relative driver path are spelt here with C:\windows
    // written out.
    b.ref("C:\\windows\\system32\\demo01.dll");
    b.ref("C:\\windows\\system32\\drivers\\democodec.sys");
    b.ref(b.programFiles(Bits::Native) + "\\Demo Suite\\demosvc.exe");
}

} // namespace lx::platform::demo
