// CString, %1 substitution and the collections.
#include <gtest/gtest.h>

#include "fwtest_app.h"

// Checks strings, collections and rectangles by running short chains of operations on one object
// and comparing after the steps. Order matters, since later expectations build on earlier edits.
// Out-of-range arguments are included to pin down that they clip or do nothing.
TEST(String, EditingOperations)
{
    CString s("  Hello, world  ");
    s.Trim();
    EXPECT_EQ(s, "Hello, world");
    EXPECT_EQ(s.Left(5), "Hello");
    EXPECT_EQ(s.Mid(7), "world");
    EXPECT_EQ(s.Mid(7, 3), "wor");
    EXPECT_EQ(s.Right(5), "world");
    EXPECT_EQ(s.Left(99), s);
    EXPECT_EQ(s.Mid(99), "");
    EXPECT_EQ(s.Find('o'), 4);
    EXPECT_EQ(s.Find('o', 5), 8);
    EXPECT_EQ(s.Find("world"), 7);
    EXPECT_EQ(s.Find("nothere"), -1);
    EXPECT_EQ(s.ReverseFind('o'), 8);
    EXPECT_EQ(s.FindOneOf(",w"), 5);
    s.Insert(5, " there");
    EXPECT_EQ(s, "Hello there, world");
    s.Delete(5, 6);
    EXPECT_EQ(s, "Hello, world");
    s.Delete(100, 3);   // outside: unchanged
    EXPECT_EQ(s, "Hello, world");
    EXPECT_EQ(s.Replace("o", "0"), 2);
    EXPECT_EQ(s, "Hell0, w0rld");
    // The chain must begin with a CString: 'c' + "de" by itself would be pointer arithmetic.
    CString t = CString("ab") + 'c' + "de" + CString("f");
    EXPECT_EQ(t, "abcdef");
    t.MakeUpper();
    EXPECT_EQ(t, "ABCDEF");
    EXPECT_EQ(t.CompareNoCase("abcdef"), 0);
    CString f;
    f.Format("%s-%05d-%x", "CAP", 42, 255);
    EXPECT_EQ(f, "CAP-00042-ff");
    char* buf = f.GetBuffer(64);
    strcpy(buf, "direct");
    // Recounts the length up to the terminator, giving 6; buf must not be written to afterwards.
    f.ReleaseBuffer();
    EXPECT_EQ(f.GetLength(), 6);
}

TEST(String, PercentArgumentsAreSubstituted)
{
    const char* args[] = {"scan.bmp", "C:\\img"};
    CString out;
    // The count 2 covers %1 and %2, so %3 becomes empty text, and %1 may be used twice.
    AfxFormatStrings(out, "Save %1 to %2? (%1, %3)", args, 2);
    EXPECT_EQ(out, "Save scan.bmp to C:\\img? (scan.bmp, )");
}

TEST(String, LoadStringOfAMissingIdIsEmpty)
{
    TestApp();
    // Starts non-empty to show that a failed load clears the old text.
    CString s("stale");
    EXPECT_FALSE(s.LoadString(54321));
    EXPECT_TRUE(s.IsEmpty());
}

TEST(Collections, ListAndArrayOperations)
{
    CTypedPtrList<CPtrList, int*> list;
    int a = 1, b = 2, c = 3;
    list.AddTail(&b);
    list.AddHead(&a);
    POSITION pb = list.Find(&b);
    list.InsertAfter(pb, &c);
    ASSERT_EQ(list.GetCount(), 3);
    POSITION pos = list.GetHeadPosition();
    EXPECT_EQ(*list.GetNext(pos), 1);
    EXPECT_EQ(*list.GetNext(pos), 2);
    EXPECT_EQ(*list.GetNext(pos), 3);
    EXPECT_EQ(pos, nullptr);
    // Removes the 2, leaving 1 and 3.
    list.RemoveAt(list.FindIndex(1));
    EXPECT_EQ(*list.GetTail(), 3);
    EXPECT_EQ(*list.RemoveHead(), 1);
    list.InsertBefore(nullptr, &a);   // null: at the head
    EXPECT_EQ(*list.GetHead(), 1);

    CUIntArray arr;
    arr.Add(5);
    // Growing fills the gap with zeros: 5, 0, 0, 9. The insert and removal below then give 7, 0,
    // 0, 9.
    arr.SetAtGrow(3, 9);
    EXPECT_EQ(arr.GetSize(), 4);
    EXPECT_EQ(arr[1], 0u);
    arr.InsertAt(0, 7);
    arr.RemoveAt(1);
    EXPECT_EQ(arr.GetAt(0), 7u);
    EXPECT_EQ(arr.GetUpperBound(), 3);
    CStringArray names;
    names.Add("x");
    names.Add("y");
    EXPECT_EQ(names[1], "y");
}

TEST(Geometry, RectPointSize)
{
    CRect r(10, 20, 110, 70);
    EXPECT_EQ(r.Width(), 100);
    EXPECT_EQ(r.Height(), 50);
    EXPECT_EQ(r.CenterPoint(), CPoint(60, 45));
    r.OffsetRect(CPoint(5, -5));
    EXPECT_EQ(r, CRect(15, 15, 115, 65));
    // Grows each side by 5, giving (10, 10, 120, 70).
    r.InflateRect(5, 5);
    EXPECT_EQ(r.TopLeft(), CPoint(10, 10));
    CRect i = r & CRect(0, 0, 50, 50);
    EXPECT_EQ(i, CRect(10, 10, 50, 50));
    EXPECT_TRUE(r.PtInRect(CPoint(10, 10)));
    // The right edge, x = 120, is outside, whereas the top-left corner is inside.
    EXPECT_FALSE(r.PtInRect(CPoint(120, 10)));
    EXPECT_EQ(CPoint(3, 4) - CPoint(1, 1), CSize(2, 3));
    EXPECT_EQ(CPoint(MAKELPARAM(WORD(-2), 7)), CPoint(-2, 7));
}
