/*
 * Drives a text entry dialog with simulated keys, pastes and pad buttons, and checks its answer,
 * its callbacks and the result it leaves behind. Open puts the dialog up with Validate, OnOK and
 * OnCancel, which append to one shared log, so a test can compare the order of checking and
 * outcome as a single list. The fixture empties that log before each test and starts with a screen
 * underneath for the dialog to return to.
 */
#include "core/global.h"
#include "ModalTestSupport.h"
#include "FakeClipboard.h"
#include "config/Preference.h"
#include "engine/ScreenPrompt.h"
#include "engine/ScreenTextEntry.h"

namespace
{
// The dialog takes plain functions as callbacks, which cannot reach the fixture, so their log
// lives at namespace scope.
std::vector<std::string> g_Calls;
bool Validate( const CStdString &s, CStdString &sError )
{
	g_Calls.push_back( "validate " + s );
	// Counts UTF-8 bytes, not characters: "ab" is refused and "abc" passes, but so would one
	// four-byte character alone.
	if( s.size() >= 3 )
		return true;
	sError = "Too short";
	return false;
}
void OnOK( const CStdString &s ) { g_Calls.push_back( "ok " + s ); }
void OnCancel() { g_Calls.push_back( "cancel" ); }

struct TextEntryTest: ModalFixture
{
	ScopedFakeClipboard m_Clipboard;
	TextEntryTest()
	{
		g_Calls.clear();
		StartWithScreen();
	}
	// The preference is looked up by name and not held by the fixture, so a test that turned it
	// off would otherwise change the tests after it.
	~TextEntryTest() override { IPreference::GetPreferenceByName( "AllowOldKeyboardInput" )->FromString( "1" ); }
	ScreenTextEntry *Entry() { return Top<ScreenTextEntry>(); }
	void Open( const CStdString &sInitial = "", int iMax = 8, bool bPassword = false )
	{
		SCREENMAN->TextEntry( SM_None, "Name?", sInitial, iMax, Validate, OnOK, OnCancel, bPassword );
		ASSERT_NE( Entry(), nullptr );
		Settle();
	}
	CStdString Answer() { return Entry()->GetAnswer().GetUtf8(); }
	int Invalids() const { return SCREENMAN->GetTimesPlayed( ScreenManager::SOUND_INVALID ); }
	void Paste( const CStdString &s )
	{
		m_Clipboard.m_sText = s;
		In().KeyWith( KB_LCTRL, 'v' );
	}
};
}

TEST_F( TextEntryTest, TheLimitRefusesCharactersAndWholePastes )
{
	Open( "abcdefg" );
	In().Type( "h" );
	EXPECT_EQ( Answer(), "abcdefgh" );
	const int iBefore = Invalids();
	In().Type( "i" );
	EXPECT_EQ( Answer(), "abcdefgh" );
	EXPECT_EQ( Invalids(), iBefore + 1 );
	// One place of the eight is free again, yet the two-character paste is refused whole instead
	// of being cut to "x".
	In().Key( KB_BACK );
	Paste( "xy" );
	EXPECT_EQ( Answer(), "abcdefg" );
	EXPECT_EQ( Invalids(), iBefore + 2 );
	Paste( "x" );
	EXPECT_EQ( Answer(), "abcdefgx" );
}

TEST_F( TextEntryTest, ShiftControlAndPastedLineBreaks )
{
	Open( "", 20 );
	In().KeyWith( KB_LSHIFT, 'a' );
	In().KeyWith( KB_RSHIFT, '2' );
	In().Type( "a\t" );
	In().Key( KB_TAB );
	In().Key( KB_DEL );
	EXPECT_EQ( Answer(), "A@a" );
	// The line breaks and the delete character are dropped from the paste, so only "x" and "y"
	// arrive.
	Paste( "x\ny\r\x7f" );
	EXPECT_EQ( Answer(), "A@axy" );
	// A character beyond the first 65536 goes with one backspace.
	Paste( "\xF0\x9F\x98\x80" );
	In().Key( KB_BACK );
	EXPECT_EQ( Answer(), "A@axy" );
	In().KeyWith( KB_LCTRL, KB_BACK );
	EXPECT_EQ( Answer(), "" );
}

TEST_F( TextEntryTest, CharactersBeyondU_FFFFAreKeptAndCountOnce )
{
	const CStdString sNote = "\xF0\x9F\x8E\xB5"; // U+1F3B5
	Open( sNote, 3 );
	EXPECT_EQ( Answer(), sNote );
	Paste( "a\xF0\x9F\x98\x80" );
	EXPECT_EQ( Answer(), sNote + "a\xF0\x9F\x98\x80" );
	// The limit counts characters, not UTF-16 elements.
	EXPECT_EQ( Entry()->GetAnswer().GetLength(), 3 );
	// The last character takes four bytes and two UTF-16 elements, but one backspace must remove
	// all of it.
	In().Key( KB_BACK );
	EXPECT_EQ( Answer(), sNote + "a" );
	In().Key( KB_ENTER );
	EXPECT_EQ( g_Calls, std::vector<std::string>( { "validate " + sNote + "a", "ok " + sNote + "a" } ) );
}

TEST_F( TextEntryTest, PasswordShowsAStarPerByte )
{
	Open( "abc", 8, true );
	EXPECT_EQ( Entry()->GetAnswerText().GetText(), "***" );
	// The pasted letter is one character of two bytes, so three stars become five.
	Paste( "\xC3\xA9" );
	EXPECT_EQ( Entry()->GetAnswerText().GetText(), "*****" );
}

TEST_F( TextEntryTest, PasswordLivesOnOnlyUntilItsReaderTakesIt )
{
	Open( "", 8, true );
	In().Type( "secret" );
	In().Key( KB_ENTER );
	// The entry wiped its own copy as it closed; the class data holds the
	// answer until it is taken, and then nothing.
	EXPECT_EQ( Answer(), "" );
	EXPECT_EQ( Entry()->GetAnswerText().GetText(), "" );
	EXPECT_EQ( ScreenTextEntry::TakeLastAnswer(), "secret" );
	EXPECT_EQ( ScreenTextEntry::s_sLastAnswer, "" );
}

TEST_F( TextEntryTest, EscapeCancels )
{
	Open( "abc" );
	In().Key( KB_ESC );
	// Validate has no entry here: cancelling must not check the answer first.
	EXPECT_EQ( g_Calls, std::vector<std::string>{ "cancel" } );
	EXPECT_TRUE( ScreenTextEntry::s_bCancelledLast );
	EXPECT_EQ( ScreenTextEntry::s_sLastAnswer, "" );
}

TEST_F( TextEntryTest, RefusedAnswerAsksAndStaysOpen )
{
	Open( "ab" );
	In().Key( KB_ENTER );
	// "ab" is one byte short for Validate, so a prompt showing its error now lies over the entry.
	ScreenPrompt *pPrompt = Top<ScreenPrompt>();
	ASSERT_NE( pPrompt, nullptr );
	EXPECT_EQ( g_Calls, std::vector<std::string>{ "validate ab" } );
	bool bFound = false;
	for( Actor *p: pPrompt->GetChildren() )
		if( p->GetName() == "Question" )
			bFound = static_cast<BitmapText *>( p )->GetText() == "Too short";
	EXPECT_TRUE( bFound );
	Settle();
	In().Pad( MENU_BUTTON_START );
	// The bound of ten frames lets a prompt that never closes fail the assertion below instead of
	// hanging the test.
	for( int i = 0; i < 10 && Entry() == nullptr; ++i )
		Frame();
	ASSERT_NE( Entry(), nullptr );
	EXPECT_EQ( Answer(), "ab" );
	In().Type( "c" );
	In().Key( KB_ENTER );
	// The outer parentheses keep the preprocessor from splitting the list at its commas into
	// several macro arguments.
	EXPECT_EQ( g_Calls, ( std::vector<std::string>{ "validate ab", "validate abc", "ok abc" } ) );
	EXPECT_FALSE( ScreenTextEntry::s_bCancelledLast );
	EXPECT_EQ( ScreenTextEntry::s_sLastAnswer, "abc" );
	for( int i = 0; i < 10 && Entry() != nullptr; ++i )
		Frame();
	EXPECT_EQ( SCREENMAN->GetTopScreen()->GetName(), "ScreenA" );
}

TEST_F( TextEntryTest, KeyboardLayoutAt640x480 )
{
	Open();
	// The destination state gives the key's final place even while a tween is still running.
	const Actor::TweenState &a = const_cast<BitmapText &>( Entry()->GetKey( 0, 0 ) ).DestTweenState();
	const Actor::TweenState &b = const_cast<BitmapText &>( Entry()->GetKey( 7, 12 ) ).DestTweenState();
	EXPECT_EQ( a.pos.x, 100 );
	EXPECT_EQ( a.pos.y, 210 );
	EXPECT_EQ( b.pos.x, 540 );
	EXPECT_EQ( b.pos.y, 400 );
}

TEST_F( TextEntryTest, PadsConfirmAndCancelKeysMappedToStartType )
{
	Open( "abc" );
	// A typing key mapped to Start is a letter while the keyboard types.
	In().Key( 's', MenuInput( PLAYER_1, MENU_BUTTON_START ) );
	EXPECT_EQ( Answer(), "abcs" );
	EXPECT_TRUE( g_Calls.empty() );

	IPreference::GetPreferenceByName( "AllowOldKeyboardInput" )->FromString( "0" );
	In().Pad( MENU_BUTTON_START );
	EXPECT_EQ( g_Calls, ( std::vector<std::string>{ "validate abcs", "ok abcs" } ) );
	// The first dialog must be gone before the next Open, whose own check would otherwise be
	// satisfied by the old one.
	for( int i = 0; i < 10 && Entry() != nullptr; ++i )
		Frame();
	Open( "x" );
	In().Pad( MENU_BUTTON_BACK );
	EXPECT_EQ( g_Calls.back(), "cancel" );
}
