// CPIInstance: a plug-in bound for repeated runs, and its exceptions.
#include "plugintest.h"

using namespace plugintest;

// Binds plug-in instances to registry records and checks what they show, keep and throw. A record
// has to be registered before an instance is built on its id, and each test removes the records it
// added. Failures come at two moments: an unknown id is refused on construction, while a bad
// module, entry or argument shows up only in Execute. The second test is one sequence, in which
// the later instance depends on the parameters stored by the first.
TEST_F(HostTest, InstanceNamesAndRefusals)
{
    EXPECT_THROW(CPIInstance(987654), piInst_err_ID);
    struct Case {
        const char* name;
        const char* shown;
    };
    // A trailing "..." is dropped from the shown name unless nothing would remain, so "Blur..."
    // gives "Blur" but "..." stays whole. Dots inside a name are kept.
    const Case cases[] = {{"Blur...", "Blur"}, {"...", "..."}, {"A...", "A"}, {"Plain", "Plain"}, {"Dots..x", "Dots..x"}};
    for (const Case& c : cases) {
        DWORD id = PIRegistry()->Add(Record(c.name));
        CPIInstance inst(id);
        EXPECT_STREQ(inst.GetPluginName(), c.shown);
        // A copied instance must show the same shortened name as the one it came from.
        CPIInstance copy(inst);
        EXPECT_STREQ(copy.GetPluginName(), c.shown);
        PIRegistry()->Remove(id);
    }
    DWORD broken = PIRegistry()->Add(Record("Broken", 0x50, "NoSuchEntry"));
    // Construction succeeds although the entry does not exist, because it is looked up only when
    // the plug-in is executed.
    CPIInstance inst(broken);
    MemImage src(8, 4, 4), res(8, 4, 4);
    MemImage mask = FullMask(4, 4);
    EXPECT_THROW(inst.Execute(owner, 0, 0, &res, src.supplier(), POINT{0, 0}, mask.supplier(), nullptr, nullptr,
                              nullptr, &kept),
                 piInst_err_getproc);
    PIRegistry()->Remove(broken);
    // Here the file itself is absent, which must be reported as a load failure and not as a
    // missing entry.
    DWORD missing = PIRegistry()->Add(Record("Missing", 0x50, "TestFilter", "C:\\nowhere\\none.8bf"));
    CPIInstance gone(missing);
    EXPECT_THROW(gone.Execute(owner, 0, 0, &res, src.supplier(), POINT{0, 0}, mask.supplier(), nullptr, nullptr,
                              nullptr, &kept),
                 piInst_err_loadDll);
    PIRegistry()->Remove(missing);
    // Uses the fixture's own record, so it is not removed here. The null source supplier alone
    // causes the refusal.
    CPIInstance good(s_id);
    EXPECT_THROW(good.Execute(owner, 0, 0, &res, nullptr, POINT{0, 0}, mask.supplier(), nullptr, nullptr, nullptr,
                              &kept),
                 piInst_err_hostparams);
}

TEST_F(HostTest, InstanceShowsTheDialogOnceAndKeepsItsParameters)
{
    const DWORD id = PIRegistry()->Add(Record("Instance keeper"));
    MemImage src(16, 12, 8), res(16, 12, 8);
    src.Fill([](int x, int y) { return uint32_t(x * 20 + y); });
    res = src;
    MemImage mask = FullMask(12, 8);
    script.keepParameters = 1;
    // Eight rows in bands of three make bands of 3, 3 and 2 rows, so the changed rectangle checked
    // below has to cover all bands, not just the last.
    script.bandRows = 3;
    CPIInstance inst(id);
    RECT changed{};
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        s_setScript(&script);
        inst.Execute(owner, 0, 0, &res, src.supplier(), POINT{0, 0}, mask.supplier(), nullptr, nullptr, &changed,
                     &kept);
        TFLog log = Log();
        // Only the first run may ask for parameters. The later runs still see counter 1 at Start,
        // because the instance hands back the handle it kept.
        EXPECT_EQ(log.calls[PI_SEL_PARAMETERS], run == 1 ? 1 : 0);
        EXPECT_EQ(log.counterAtStart, 1);
        EXPECT_EQ(changed.left, 0);
        EXPECT_EQ(changed.top, 0);
        EXPECT_EQ(changed.right, 12);
        EXPECT_EQ(changed.bottom, 8);
    }
    // The first run stored its parameters in the registry for the next instance.
    CPIInstance second(id);
    s_setScript(&script);
    second.Execute(owner, 0, 0, &res, src.supplier(), POINT{0, 0}, mask.supplier(), nullptr, nullptr, nullptr, &kept);
    // The new instance starts from the stored counter of 1 and asks for parameters once itself,
    // which makes 2.
    EXPECT_EQ(Log().counterAtStart, 2);

    script.failSelector = PI_SEL_START;
    // The result -128 has to surface as a cancel, whereas the -1 set further down is an execution
    // error.
    script.failResult = -128;
    s_setScript(&script);
    EXPECT_THROW(inst.Execute(owner, 0, 0, &res, src.supplier(), POINT{0, 0}, mask.supplier(), nullptr, nullptr,
                              nullptr, &kept),
                 piInst_cancel);
    script.failResult = -1;
    s_setScript(&script);
    EXPECT_THROW(inst.Execute(owner, 0, 0, &res, src.supplier(), POINT{0, 0}, mask.supplier(), nullptr, nullptr,
                              nullptr, &kept),
                 piInst_err_execute);
    // Repeats the failing run to show that a handler for the base type piInst_error also catches
    // it.
    try {
        inst.Execute(owner, 0, 0, &res, src.supplier(), POINT{0, 0}, mask.supplier(), nullptr, nullptr, nullptr,
                     &kept);
        ADD_FAILURE() << "no exception";
    } catch (const piInst_error&) {
    }
    PIRegistry()->Remove(id);
}
