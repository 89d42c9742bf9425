/*
 * Drives a yes/no/cancel prompt through SCREENMAN and checks which answer it ends on, which
 * callback runs and what the screen beneath it then receives. Both callbacks append to one global
 * list that the fixture empties first, so a single comparison shows the answer, the data pointer
 * handed over and the number of calls. Open settles the prompt before returning because keys are
 * ignored while it is still coming in; the test of that phase calls Prompt itself.
 */
#include "core/global.h"
#include "ModalTestSupport.h"
#include "engine/ScreenPrompt.h"

namespace
{
std::vector<std::string> g_Calls;
void OnYes( void *p ) { g_Calls.push_back( std::string( "yes " ) + (const char *) p ); }
void OnNo( void *p ) { g_Calls.push_back( std::string( "no " ) + (const char *) p ); }
char g_szData[] = "data";

struct PromptTest: ModalFixture
{
	PromptTest()
	{
		g_Calls.clear();
		StartWithScreen();
	}
	ScreenPrompt *Top() { return ModalFixture::Top<ScreenPrompt>(); }
	void Open( PromptType type, PromptAnswer def, ScreenMessage sm = SM_None )
	{
		SCREENMAN->Prompt( sm, "Sure?", type, def, OnYes, OnNo, g_szData );
		ASSERT_NE( Top(), nullptr );
		Settle();
	}
	void Menu( MenuButton b ) { In().Pad( b ); }
};
}

TEST_F( PromptTest, DefaultAnswerIsClampedAndAnswersAreNamedByCount )
{
	// Cancel is not among the two answers of this type, so the default falls back to the last one
	// there is, No.
	Open( PROMPT_YES_NO, ANSWER_CANCEL );
	EXPECT_EQ( Top()->GetAnswer(), ANSWER_NO );
	SCREENMAN->PopTopScreen( SM_None );
	Open( PROMPT_YES_NO_CANCEL, ANSWER_YES );
	std::vector<CStdString> asNames;
	for( Actor *p: Top()->GetChildren() )
		if( p->GetName().Left( 6 ) == "Answer" )
			asNames.push_back( p->GetName() );
	EXPECT_EQ( asNames, ( std::vector<CStdString>{ "Answer1Of3", "Answer2Of3", "Answer3Of3" } ) );
}

TEST_F( PromptTest, OkPromptOnlyStarts )
{
	Open( PROMPT_OK, ANSWER_YES );
	for( MenuButton b: { MENU_BUTTON_LEFT, MENU_BUTTON_RIGHT, MENU_BUTTON_BACK } )
		Menu( b );
	In().Key( KB_RIGHT );
	EXPECT_EQ( Top()->GetAnswer(), ANSWER_YES );
	EXPECT_TRUE( g_Calls.empty() );
	Menu( MENU_BUTTON_START );
	EXPECT_EQ( g_Calls, std::vector<std::string>{ "yes data" } );
	EXPECT_EQ( ScreenPrompt::s_LastAnswer, ANSWER_YES );
}

TEST_F( PromptTest, CancelCallsNoCallback )
{
	Open( PROMPT_YES_NO_CANCEL, ANSWER_YES );
	Menu( MENU_BUTTON_BACK );
	EXPECT_TRUE( g_Calls.empty() );
	EXPECT_EQ( ScreenPrompt::s_LastAnswer, ANSWER_CANCEL );
	// Back on the other types does nothing.
	Settle();
	Open( PROMPT_YES_NO, ANSWER_YES );
	Menu( MENU_BUTTON_BACK );
	EXPECT_EQ( Top()->GetAnswer(), ANSWER_YES );
	Menu( MENU_BUTTON_RIGHT );
	Menu( MENU_BUTTON_START );
	EXPECT_EQ( g_Calls, std::vector<std::string>{ "no data" } );
	EXPECT_EQ( ScreenPrompt::s_LastAnswer, ANSWER_NO );
}

TEST_F( PromptTest, StartDuringOutAndKeysDuringInAreIgnored )
{
	SCREENMAN->Prompt( SM_None, "Sure?", PROMPT_YES_NO, ANSWER_YES, OnYes, OnNo, g_szData );
	Frame();
	In().Key( KB_RIGHT );
	EXPECT_EQ( Top()->GetAnswer(), ANSWER_YES ) << "moved during In";
	Settle();
	In().Key( KB_RIGHT );
	EXPECT_EQ( Top()->GetAnswer(), ANSWER_NO );
	// Moves back to Yes. The second Start comes a frame after the first, while the prompt is
	// leaving, and a callback run twice would show as a second entry.
	In().Key( KB_LEFT );
	Menu( MENU_BUTTON_START );
	Frame();
	Menu( MENU_BUTTON_START );
	EXPECT_EQ( g_Calls, std::vector<std::string>{ "yes data" } );
}

TEST_F( PromptTest, PopHandsTheMessageBelowThenFocus )
{
	const ScreenMessage sm = ScreenMessageHelpers::ToScreenMessage( "SM_PromptTestDone" );
	Open( PROMPT_YES_NO, ANSWER_YES, sm );
	// Drops the events of opening, so the two messages counted below come from closing the prompt.
	ScreenEvents().clear();
	Menu( MENU_BUTTON_START );
	for( int i = 0; i < 8 && SCREENMAN->GetTopScreen() != nullptr && Top() != nullptr; ++i )
		Frame();
	EXPECT_EQ( SCREENMAN->GetTopScreen()->GetName(), "ScreenA" );
	const std::vector<std::string> v = Events( "message ScreenA" );
	ASSERT_EQ( v.size(), 2u );
	EXPECT_EQ( v[0], "message ScreenA " + std::to_string( sm ) );
	EXPECT_EQ( v[1], "message ScreenA " + std::to_string( SM_FocusGained ) );
}
