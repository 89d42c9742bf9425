/*
 * Shows a difficulty by choosing a frame of the loaded graphic, or hides the icon when there is
 * nothing to show. Steps and trails are reduced to a difficulty and passed to ShowDifficulty,
 * which sets the frame by the sheet's frame count. The creator registered at the end lets actor
 * files make an icon by class name.
 */
#include "core/global.h"
#include "widgets/DifficultyIcon.h"
#include "actors/ActorUtil.h"
#include "arch/Dialog/Dialog.h"
#include "charts/Steps.h"
#include "config/XmlFile.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "display/RageTextureID.h"
#include "songs/Trail.h"

bool DifficultyIcon::EarlyAbortDraw() const
{
	// Blanking skips the draw but leaves the texture loaded, so a later ShowDifficulty can bring
	// the icon back.
	return m_bBlank || Sprite::EarlyAbortDraw();
}

bool DifficultyIcon::Load( const CStdString &sPath )
{
	Sprite::Load( RageTextureID( sPath ) );
	const int iStates = GetNumStates();
	// A wrong frame count is reported but does not fail the load; ShowDifficulty blanks the icon
	// later.
	if( iStates != NUM_DIFFICULTIES && iStates != NUM_DIFFICULTIES * 2 && sPath.find( "_blank" ) == std::string::npos )
	{
		Dialog::OK( ssprintf( "The difficulty icon graphic '%s' must have %d or %d frames.  It has %d states.",
			sPath.c_str(), NUM_DIFFICULTIES, NUM_DIFFICULTIES * 2, iStates ), "" );
	}
	// The frame stands for a difficulty, so it must not advance with time.
	EnableAnimation( false );
	return true;
}

void DifficultyIcon::LoadFromNode( const CStdString &sDir, const XmlNode *pNode )
{
	CStdString sFile;
	if( !pNode->GetAttrValue( "File", sFile ) || sFile.empty() )
	{
		// Actor files come with songs and themes: report, do not stop.
		const CStdString sMessage = ssprintf( "The DifficultyIcon in '%s' has no \"File\"; it stays blank.", sDir.c_str() );
		LOG->Warn( "%s", sMessage.c_str() );
		Dialog::OK( sMessage, "DIFFICULTY_ICON_NO_FILE" );
		m_bBlank = true;
		Actor::LoadFromNode( sDir, pNode );
		return;
	}
	CStdString sPath = sDir + sFile;
	ActorUtil::ResolvePath( sPath, sDir );
	Load( sPath );
	// Goes to Actor's loader and not Sprite's, as the graphic has already been loaded above.
	Actor::LoadFromNode( sDir, pNode );
}

void DifficultyIcon::ShowDifficulty( PlayerNumber pn, Difficulty dc )
{
	m_bBlank = false;
	// With two frames per difficulty the players alternate: difficulty 3 for the second player (pn
	// 1) is frame 3 * 2 + 1 = 7.
	const int iStates = GetNumStates();
	if( iStates == NUM_DIFFICULTIES )
		SetState( dc );
	else if( iStates == NUM_DIFFICULTIES * 2 )
		SetState( dc * 2 + pn );
	else
		m_bBlank = true;
}

void DifficultyIcon::SetFromSteps( PlayerNumber pn, const Steps *pSteps )
{
	if( pSteps == nullptr )
		m_bBlank = true;
	else
		ShowDifficulty( pn, pSteps->GetDifficulty() );
}

void DifficultyIcon::SetFromTrail( PlayerNumber pn, const Trail *pTrail )
{
	if( pTrail == nullptr )
		m_bBlank = true;
	else
		ShowDifficulty( pn, (Difficulty) pTrail->m_CourseDifficulty );
}

namespace
{
Actor *CreateDifficultyIcon( const CStdString &sDir, const XmlNode *pNode )
{
	DifficultyIcon *p = new DifficultyIcon;
	p->LoadFromNode( sDir, pNode );
	return p;
}
}

REGISTER_ACTOR_CLASS_WITH_NAME( "DifficultyIcon", &CreateDifficultyIcon )
