/*
 * Lets each player spell a name by moving a looping row of keys under a fixed cursor. Load builds
 * a player's keys and may prefill the name; Move, Backspace and Choose then edit it, and Finish
 * hands it over and stores it in the profile. Each key has a code at the same index, either a
 * character or one of two commands, and the selected index drives both layout and choice. Changes
 * to the name are followed by RefreshSelection, changes to the selected key by PositionKeys.
 */
#include "core/global.h"
#include "results/NameEntryKeyboard.h"
#include "actors/ActorUtil.h"
#include "core/RageLog.h"
#include "core/RageUnicode.h"
#include "core/RageUtil.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "themes/FontCharAliases.h"
#include "themes/ThemeManager.h"

namespace
{
// The second modulo handles negative input: with n = 5, -1 becomes 4. An empty ring gives 0 and
// avoids dividing by zero.
int Wrap( int i, int n ) { return n <= 0 ? 0 : ( ( i % n ) + n ) % n; }
}

NameEntryKeyboard::NameEntryKeyboard( const CStdString &sScreen, const CStdString &sCommandGroup ):
	m_sScreen( sScreen ), m_sCommandGroup( sCommandGroup )
{
	m_fGapX = THEME->GetMetricF( sScreen, "AlphabetGapX" );
	m_iNumDisplayed = THEME->GetMetricI( sScreen, "NumAlphabetDisplayed" );
	// A negative metric becomes 0, so the length can be compared and used in substr.
	m_iMaxLength = std::max( 0, THEME->GetMetricI( sScreen, "MaxRankingNameLength" ) );
	m_sLetters = Utf8ToWString( THEME->GetMetric( sScreen, "KeyboardLetters" ) );
	m_cmdKeyMove = apActorCommands( new ActorCommands( "stoptweening;decelerate,.12" ) );
}

NameEntryKeyboard::~NameEntryKeyboard() = default;

// Appends to vpKeys and viCodes together. They must stay parallel, since iSelectedKey indexes
// both.
void NameEntryKeyboard::AddKey( PlayerNumber pn, const CStdString &sText, int iCode, const apActorCommands &cmdInit )
{
	Player &pl = m_Player[pn];
	pl.vpKeys.emplace_back( new BitmapText );
	BitmapText *pKey = pl.vpKeys.back().get();
	pKey->SetName( ssprintf( "LetterP%i", pn + 1 ) );
	pKey->LoadFromFont( THEME->GetPathF( m_sScreen + " letters" ) );
	CStdString s = sText;
	FontCharAliases::ReplaceMarkers( s );
	pKey->SetText( s );
	pl.frameKeyboard.AddChild( pKey );
	pKey->RunCommands( cmdInit );
	pl.viCodes.push_back( iCode );
}

void NameEntryKeyboard::Load( PlayerNumber pn, ActorFrame *pScreen )
{
	Player &pl = m_Player[pn];
	const int n = pn + 1;
	pl.bLoaded = true;
	pl.sprEntryFrame.Load( THEME->GetPathG( m_sScreen + ssprintf( " name frame p%i", n ) ) );
	pl.sprEntryFrame.SetName( ssprintf( "EntryFrameP%i", n ) );
	ActorUtil::SetXYAndOnCommand( &pl.sprEntryFrame, m_sScreen, pScreen );
	pScreen->AddChild( &pl.sprEntryFrame );

	pl.frameKeyboard.SetName( ssprintf( "KeyboardP%i", n ) );
	ActorUtil::SetXYAndOnCommand( &pl.frameKeyboard, m_sScreen, pScreen );
	pScreen->AddChild( &pl.frameKeyboard );

	const apActorCommands cmdLetter = THEME->GetMetricA( m_sCommandGroup, "AlphabetInitCommand" );
	// A letter key's code is the character itself, which Choose later appends to the name.
	// Backspace and OK follow the letters, so one step left from the first letter wraps round to
	// OK.
	for( wchar c: m_sLetters )
		AddKey( pn, WStringToUtf8( c ), (int) c, cmdLetter );
	const apActorCommands cmdOK = THEME->GetMetricA( m_sCommandGroup, "OKInitCommand" );
	AddKey( pn, "&leftarrow;", CODE_BACKSPACE, cmdOK );
	AddKey( pn, "&ok;", CODE_OK, cmdOK );

	pl.sprCursor.SetName( ssprintf( "CursorP%i", n ) );
	pl.sprCursor.Load( THEME->GetPathG( m_sScreen + ssprintf( " cursor p%i", n ) ) );
	// Added after the keys, so the cursor draws over them.
	pl.frameKeyboard.AddChild( &pl.sprCursor );

	pl.textSelection.SetName( ssprintf( "SelectionP%i", n ) );
	pl.textSelection.LoadFromFont( THEME->GetPathF( m_sScreen + " entry" ) );
	ActorUtil::SetXYAndOnCommand( &pl.textSelection, m_sScreen, pScreen );
	pScreen->AddChild( &pl.textSelection );

	pl.iSelectedKey = 0;
	PositionKeys( pn );

	const Profile *pProfile = PROFILEMAN ? PROFILEMAN->GetProfile( pn ) : nullptr;
	if( pProfile && !pProfile->m_sLastUsedHighScoreName.empty() )
	{
		// Editable.ini is edited by hand: a longer name is cut to fit.
		pl.sSelection = Utf8ToWString( pProfile->m_sLastUsedHighScoreName );
		if( (int) pl.sSelection.size() > m_iMaxLength )
			pl.sSelection = pl.sSelection.substr( 0, m_iMaxLength );
		// A remembered name puts the cursor on OK, so a single press accepts it.
		if( !pl.sSelection.empty() )
			SelectCode( pn, CODE_OK );
	}
	RefreshSelection( pn );
	// PositionKeys started tweens; finishing them makes the keys appear in place at once.
	for( auto &p: pl.vpKeys )
		p->FinishTweening();
}

void NameEntryKeyboard::LoadSounds()
{
	m_sndKey.Load( THEME->GetPathS( m_sScreen + " key" ) );
	m_sndChange.Load( THEME->GetPathS( m_sScreen + " change", true ) );
	m_sndInvalid.Load( THEME->GetPathS( m_sScreen + " invalid", true ) );
}

void NameEntryKeyboard::Play( const char *szSound )
{
	// The request is recorded even if the sound is not loaded and nothing is heard.
	m_asSoundsPlayed.push_back( szSound );
	RageSound &snd = !strcmp( szSound, "key" ) ? m_sndKey : !strcmp( szSound, "change" ) ? m_sndChange : m_sndInvalid;
	if( snd.IsLoaded() )
		snd.Play();
}

// Lays the ring of keys out around the selected one. With 5 keys and key 0 selected, iFirst is 3,
// so the order is 3, 4, 0, 1, 2 and key 0 lands at position 0. With 3 displayed, iHalf is 1 and
// the outer two keys are hidden.
void NameEntryKeyboard::PositionKeys( PlayerNumber pn )
{
	Player &pl = m_Player[pn];
	const int n = (int) pl.vpKeys.size();
	const int iHalf = m_iNumDisplayed / 2;
	const int iFirst = Wrap( pl.iSelectedKey - n / 2, n );
	for( int k = 0; k < n; ++k )
	{
		BitmapText *pKey = pl.vpKeys[Wrap( iFirst + k, n )].get();
		const int iPos = k - n / 2;
		const bool bHidden = iPos < -iHalf || iPos > iHalf;
		// Starts the tween first, so the x and alpha set below become its target and the keys
		// slide there.
		pKey->RunCommands( m_cmdKeyMove );
		// Hidden keys wait one gap beyond the visible edge: with iHalf 3, position -7 is held at
		// -4. A key coming into view thus slides in from next door.
		pKey->SetX( std::max( -iHalf - 1, std::min( iPos, iHalf + 1 ) ) * m_fGapX );
		pKey->SetDiffuseAlpha( bHidden ? 0.0f : 1.0f );
	}
	pl.sprCursor.SetXY( 0, 0 );
}

int NameEntryKeyboard::GetSelectedCode( PlayerNumber pn ) const
{
	const Player &pl = m_Player[pn];
	return pl.viCodes.empty() ? 0 : pl.viCodes[pl.iSelectedKey];
}

// Moves to the first key with this code, so of two equal letters the earlier one wins. A code
// without a key is a fatal error.
void NameEntryKeyboard::SelectCode( PlayerNumber pn, int iCode )
{
	Player &pl = m_Player[pn];
	for( size_t i = 0; i < pl.viCodes.size(); ++i )
		if( pl.viCodes[i] == iCode )
		{
			pl.iSelectedKey = (int) i;
			PositionKeys( pn );
			return;
		}
	FAIL_M( "Assertion 'false' failed" );
}

void NameEntryKeyboard::RefreshSelection( PlayerNumber pn )
{
	Player &pl = m_Player[pn];
	CStdStringW s = pl.sSelection;
	// The underscore marks the next free place: with a maximum of 4, "ABC" shows as "ABC_" and
	// "ABCD" as it is. It is added to a copy and does not enter the name.
	if( pl.bEntering && (int) s.size() < m_iMaxLength )
		s += L'_';
	pl.textSelection.SetText( WStringToUtf8( s ) );
}

void NameEntryKeyboard::Move( PlayerNumber pn, int iDir )
{
	if( !IsEntering( pn ) )
		return;
	Player &pl = m_Player[pn];
	pl.iSelectedKey = Wrap( pl.iSelectedKey + iDir, (int) pl.vpKeys.size() );
	PositionKeys( pn );
	Play( "change" );
}

void NameEntryKeyboard::Backspace( PlayerNumber pn )
{
	if( !IsEntering( pn ) )
		return;
	Player &pl = m_Player[pn];
	if( pl.sSelection.empty() )
	{
		Play( "invalid" );
		return;
	}
	pl.sSelection.erase( pl.sSelection.size() - 1 );
	RefreshSelection( pn );
	Play( "key" );
}

// Acts on the selected key and returns true just for OK. Entry stays open even then, until Finish
// is called.
bool NameEntryKeyboard::Choose( PlayerNumber pn )
{
	if( !IsEntering( pn ) )
		return false;
	Player &pl = m_Player[pn];
	const int iCode = GetSelectedCode( pn );
	if( iCode == CODE_BACKSPACE )
	{
		Backspace( pn );
		return false;
	}
	if( iCode == CODE_OK )
	{
		Play( "key" );
		return true;
	}
	// Reached when the player moves back to a letter after the name is full; the cursor jumps to
	// backspace, the key that makes room.
	if( (int) pl.sSelection.size() >= m_iMaxLength )
	{
		Play( "invalid" );
		SelectCode( pn, CODE_BACKSPACE );
		return false;
	}
	pl.sSelection += (wchar) iCode;
	RefreshSelection( pn );
	Play( "key" );
	// The letter that fills the name sends the cursor to OK.
	if( (int) pl.sSelection.size() >= m_iMaxLength )
		SelectCode( pn, CODE_OK );
	return false;
}

bool NameEntryKeyboard::Finish( PlayerNumber pn, CStdString &sNameOut )
{
	// Cleared first, so a player who is not entering gets false and an empty name.
	sNameOut = CStdString();
	if( !IsEntering( pn ) )
		return false;
	Player &pl = m_Player[pn];
	// Must precede the refresh, which then drops the underscore from the shown name.
	pl.bEntering = false;
	RefreshSelection( pn );
	sNameOut = WStringToUtf8( pl.sSelection );
	Profile *pProfile = PROFILEMAN ? PROFILEMAN->GetProfile( pn ) : nullptr;
	if( pProfile )
		pProfile->m_sLastUsedHighScoreName = sNameOut;
	// Sends off the keyboard, keys and cursor; the name and its frame stay until TweenOff.
	ActorUtil::OffCommand( pl.frameKeyboard, m_sScreen );
	for( auto &p: pl.vpKeys )
		ActorUtil::OffCommand( *p, m_sScreen );
	ActorUtil::OffCommand( pl.sprCursor, m_sScreen );
	return true;
}

void NameEntryKeyboard::TweenOff( PlayerNumber pn )
{
	Player &pl = m_Player[pn];
	// A player whose side was not loaded has no frame or text to send off.
	if( !pl.bLoaded )
		return;
	ActorUtil::OffCommand( pl.sprEntryFrame, m_sScreen );
	ActorUtil::OffCommand( pl.textSelection, m_sScreen );
}
