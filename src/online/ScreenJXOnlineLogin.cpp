/*
 * Logs the enabled players in to the service one after the other. Leaving the profile row stores
 * the choices, loads the profiles and asks for the first password. From there the screen is driven
 * by messages: SM_PasswordDone brings the typed password, SendLogin sends its hash, and
 * SM_JXOnlinePack brings the service's answer. m_iPlayer is the player being logged in throughout,
 * and only an accepted answer moves it on.
 */
#include "core/global.h"
#include "online/ScreenJXOnlineLogin.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "engine/ScreenMessage.h"
#include "engine/ScreenTextEntry.h"
#include "engine/TextEntryAnswer.h"
#include "gamestate/GameState.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "online/NetProtocol.h"
#include "online/NetworkSyncManager.h"
#include "sound/GameSoundManager.h"
#include "themes/ThemeManager.h"
#include <algorithm>

REGISTER_SCREEN_CLASS( ScreenJXOnlineLogin );

AutoScreenMessage( SM_PasswordDone );
AutoScreenMessage( SM_JXOnlinePack );

// Anyone but PLAYER_2 gets player 1's preference, so callers filter out other player numbers
// first.
static Preference<CStdString> &DefaultProfilePref( PlayerNumber pn )
{
	return pn == PLAYER_2 ? PREFSMAN->m_sDefaultLocalProfileIDP2 : PREFSMAN->m_sDefaultLocalProfileIDP1;
}

ScreenJXOnlineLogin::ScreenJXOnlineLogin( const CStdString &sName ): ScreenOptions( sName )
{
	if( LOG )
		LOG->Trace( "ScreenJXOnlineLogin::ScreenJXOnlineLogin()" );
}

ScreenJXOnlineLogin::~ScreenJXOnlineLogin()
{
	if( LOG )
		LOG->Trace( "ScreenJXOnlineLogin::~ScreenJXOnlineLogin()" );
}

void ScreenJXOnlineLogin::Init()
{
	ScreenOptions::Init();
	std::vector<CStdString> vsNames;
	PROFILEMAN->GetLocalProfileDisplayNames( vsNames );
	if( vsNames.empty() )
	{
		// Returning here leaves the screen without rows; the flag keeps GoToNextScreen and the
		// answer handling from going on as if there were some.
		m_bNoProfiles = true;
		SCREENMAN->SystemMessage( "You Must Define A Profile!" );
		SCREENMAN->SetNewScreen( "ScreenProfileOptions" );
		return;
	}

	std::vector<OptionRowDefinition> vDefs( 1 );
	OptionRowDefinition &def = vDefs[0];
	def.Init();
	def.name = "Profile";
	def.bOneChoiceForAllPlayers = false;
	def.selectType = SELECT_ONE;
	def.layoutType = LAYOUT_SHOW_ALL_IN_ROW;
	def.enabledForPlayers = { PLAYER_1, PLAYER_2 };
	// The choices are names, while ImportOptions and ExportOptions use the same index into the
	// list of profile IDs, so both lists must have the same order.
	def.choices = vsNames;
	// The row gets no handler; ImportOptions and ExportOptions below read and store its choice.
	Set( Together, vDefs, std::vector<OptionRowHandler *>( vDefs.size(), nullptr ) );
	if( SOUND )
		SOUND->PlayMusic( THEME->GetPath( EC_SOUNDS, "ScreenMachineOptions", "music" ) );
	GetRow( GetNumRows() - 1 ).SetExitText( "Login" );
}

void ScreenJXOnlineLogin::ImportOptions( int iRow, const std::vector<PlayerNumber> &vpns )
{
	if( iRow != 0 )
		return;
	std::vector<CStdString> vsIDs;
	PROFILEMAN->GetLocalProfileIDs( vsIDs );
	for( PlayerNumber pn: vpns )
	{
		if( pn != PLAYER_1 && pn != PLAYER_2 )
			continue;
		const CStdString sID = DefaultProfilePref( pn ).Get();
		auto it = std::find( vsIDs.begin(), vsIDs.end(), sID );
		// A default that is empty or names a profile no longer in the list leaves the row's
		// selection as it was.
		if( !sID.empty() && it != vsIDs.end() )
			GetRow( iRow ).SelectOnly( pn, (int) ( it - vsIDs.begin() ) );
	}
}

void ScreenJXOnlineLogin::ExportOptions( int iRow, const std::vector<PlayerNumber> &vpns )
{
	if( iRow != 0 || iRow >= GetNumRows() )
		return;
	std::vector<CStdString> vsIDs;
	PROFILEMAN->GetLocalProfileIDs( vsIDs );
	// Goes through the enabled players rather than the list passed in.
	FOREACH_EnabledPlayer( pn )
	{
		if( pn != PLAYER_1 && pn != PLAYER_2 )
			continue;
		const int iSel = GetRow( iRow ).GetFirstSelection( pn, true );
		// The IDs are read afresh, so the index is checked against them; without a usable
		// selection the stored default stays.
		if( iSel >= 0 && iSel < (int) vsIDs.size() )
			DefaultProfilePref( pn ).Set( vsIDs[iSel] );
	}
}

CStdString ScreenJXOnlineLogin::PlayerDisplayName( int iPlayer ) const
{
	const Profile *p = PROFILEMAN->GetProfile( (PlayerNumber) iPlayer );
	return p ? p->m_sDisplayName : CStdString();
}

void ScreenJXOnlineLogin::GoToNextScreen()
{
	// Without profiles the screen has no row to read: on to where they are
	// made, as its message said.
	if( m_bNoProfiles )
	{
		SCREENMAN->SetNewScreen( "ScreenProfileOptions" );
		return;
	}
	const std::vector<PlayerNumber> vpns = HumanPlayers();
	// The choices are stored and the profiles loaded before any name is read, because the
	// comparison below and the log-in both take the name from the loaded profile.
	ExportOptions( 0, vpns );
	PREFSMAN->SavePrefsToDisk();
	FOREACH_EnabledPlayer( pn )
		PROFILEMAN->LoadLocalProfileFromMachine( pn );

	// Names are compared, not IDs, so two different profiles with the same display name are
	// refused too. The screen then starts over.
	if( GAMESTATE->IsPlayerEnabled( PLAYER_1 ) && GAMESTATE->IsPlayerEnabled( PLAYER_2 ) &&
		PlayerDisplayName( PLAYER_1 ) == PlayerDisplayName( PLAYER_2 ) )
	{
		SCREENMAN->SystemMessage( "Each Player Needs A Unique Profile!" );
		SCREENMAN->SetNewScreen( "ScreenJXOnlineLogin" );
		return;
	}
	m_iPlayer = GAMESTATE->IsPlayerEnabled( PLAYER_1 ) ? 0 : 1;
	AskPassword( "" );
}

void ScreenJXOnlineLogin::GoToPrevScreen()
{
	SCREENMAN->SetNewScreen( THEME->GetMetric( GetName(), "PrevScreen" ) );
}

void ScreenJXOnlineLogin::AskPassword( const CStdString &sReason )
{
	// The reason is the service's text after a refused log-in, and empty on the first try.
	CStdString sQuestion = sReason.empty() ? CStdString() : sReason + "\n\n";
	sQuestion += "You are logging on as:\n" + PlayerDisplayName( m_iPlayer ) + "\n\nPlease enter your password.";
	SCREENMAN->TextEntry( SM_PasswordDone, sQuestion, "", 255, nullptr, nullptr, nullptr, true );
}

CStdString ScreenJXOnlineLogin::PasswordHash( const CStdString &sPassword, uint32_t iSalt )
{
	CStdString sHash = NetworkSyncManager::Md5HexUpper( sPassword );
	if( iSalt != 0 )
	{
		// The salt is printed as a signed number: 4000000000 becomes "-294967296". Both ends must
		// write it the same way or the hashes differ. A salt of 0 means none, and the plain hash
		// is returned.
		CStdString sSalted = sHash + ssprintf( "%d", (int) iSalt );
		TextEntryAnswer::WipeText( sHash );
		sHash = NetworkSyncManager::Md5HexUpper( sSalted );
		TextEntryAnswer::WipeText( sSalted );
	}
	return sHash;
}

void ScreenJXOnlineLogin::SendLogin()
{
	// Taken out of the text entry's class data, which keeps no copy.
	CStdString sPassword = ScreenTextEntry::TakeLastAnswer();
	// The password was taken out before this test so that it is wiped even when there is nobody to
	// send it to.
	if( NSMAN == nullptr )
	{
		TextEntryAnswer::WipeText( sPassword );
		return;
	}
	NetProtocol::ServiceLogin login;
	login.iPlayer = m_iPlayer;
	login.sName = PlayerDisplayName( m_iPlayer );
	// This flag has to agree with the salt passed to PasswordHash below.
	login.bSalted = NSMAN->GetPasswordSalt() != 0;
	CStdString sHash = PasswordHash( sPassword, NSMAN->GetPasswordSalt() );
	TextEntryAnswer::WipeText( sPassword );
	login.sPasswordHash = sHash;
	TextEntryAnswer::WipeText( sHash );
	login.Write( NSMAN->m_ServicePacket );
	std::fill( login.sPasswordHash.begin(), login.sPasswordHash.end(), '\0' );
	NSMAN->SendServicePacket();
}

void ScreenJXOnlineLogin::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_PasswordDone )
	{
		if( ScreenTextEntry::s_bCancelledLast )
		{
			// SendLogin, which would take the answer out, does not run after a cancel, so it is
			// wiped here.
			TextEntryAnswer::WipeText( ScreenTextEntry::s_sLastAnswer );
			SCREENMAN->SetNewScreen( THEME->GetMetric( GetName(), "PrevScreen" ) );
		}
		else
			SendLogin();
	}
	else if( sm == SM_JXOnlinePack && NSMAN && !m_bNoProfiles )
	{
		NetPacket &p = NSMAN->m_ServicePacket;
		p.Position = 0;
		// The size is tested before anything is read. A first byte of 0 marks a log-in answer, and
		// reading it leaves the position where the answer's fields begin.
		if( NSMAN->m_iServicePacketSize > 0 && p.Read1() == 0 )
		{
			NetProtocol::ServiceLoginAnswer a;
			a.Read( p );
			// A refusal keeps m_iPlayer, so the same player is asked again.
			if( a.iResult != 0 )
				AskPassword( a.sReason );
			else
			{
				if( m_iPlayer >= 0 && m_iPlayer < 2 )
					NSMAN->m_bLoggedIn[m_iPlayer] = true;
				// With both players enabled this goes from 0 to 1 and asks again. With only player
				// 1 it stops at 1, with only player 2 at 2, and both lead to the next screen.
				++m_iPlayer;
				if( m_iPlayer < 2 && GAMESTATE->IsPlayerEnabled( (PlayerNumber) m_iPlayer ) )
					AskPassword( "" );
				else
					SCREENMAN->SetNewScreen( THEME->GetMetric( GetName(), "NextScreen" ) );
			}
		}
	}
	ScreenOptions::HandleScreenMessage( sm );
}
