#include "core/global.h"
#include "widgets/OptionRow.h"
#include "charts/DisplayBpms.h"
#include "charts/Style.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "display/RageTextureID.h"
#include "gamestate/GameState.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/Trail.h"
#include "themes/CommonMetrics.h"
#include "themes/MessageManager.h"
#include "themes/ThemeManager.h"
#include "widgets/OptionRowHandler.h"
#include <algorithm>
#include <cmath>

namespace
{
const RageColor WHITE( 1, 1, 1, 1 );

bool SameColor( const RageColor &a, const RageColor &b )
{
	return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

int Round( float f )
{
	return (int) std::lround( f );
}
}

OptionRow::OptionRow()
{
	AddChild( &m_Frame );
}

OptionRow::~OptionRow()
{
	SubscribeReloadMessages( false );
	DeleteItems();
	RemoveAllChildren();
}

bool OptionRow::IsHuman( PlayerNumber pn ) const
{
	return GAMESTATE != nullptr && GAMESTATE->IsHumanPlayer( pn );
}

void OptionRow::LoadMetrics( const CStdString &sType )
{
	m_sType = sType;
	ARROWS_X.Load( sType, "ArrowsX" );
	LABELS_X.Load( sType, "LabelsX" );
	LABELS_ON_COMMAND.Load( sType, "LabelsOnCommand" );
	ITEMS_START_X.Load( sType, "ItemsStartX" );
	ITEMS_END_X.Load( sType, "ItemsEndX" );
	ITEMS_GAP_X.Load( sType, "ItemsGapX" );
	ITEMS_LONG_ROW_SHARED_X.Load( sType, "ItemsLongRowSharedX" );
	ITEMS_ON_COMMAND.Load( sType, "ItemsOnCommand" );
	ICONS_ON_COMMAND.Load( sType, "IconsOnCommand" );
	COLOR_SELECTED.Load( sType, "ColorSelected" );
	COLOR_NOT_SELECTED.Load( sType, "ColorNotSelected" );
	COLOR_DISABLED.Load( sType, "ColorDisabled" );
	CAPITALIZE_ALL_OPTION_NAMES.Load( sType, "CapitalizeAllOptionNames" );
	TWEEN_SECONDS.Load( sType, "TweenSeconds" );
	THEME_ITEMS.Load( sType, "ThemeItems" );
	THEME_TITLES.Load( sType, "ThemeTitles" );
	SHOW_BPM_IN_SPEED_TITLE.Load( sType, "ShowBpmInSpeedTitle" );
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		ITEMS_LONG_ROW_X[p].Load( sType, ssprintf( "ItemsLongRowP%dX", p + 1 ) );
		ICONS_X[p].Load( sType, ssprintf( "IconsP%dX", p + 1 ) );
		OptionIcon &icon = m_OptionIcons[p];
		if( icon.GetNumChildren() == 0 )
		{
			icon.Load( sType );
			m_Frame.AddChild( &icon );
		}
		icon.RunCommands( ICONS_ON_COMMAND );
	}
}

void OptionRow::SubscribeReloadMessages( bool bSubscribe )
{
	if( !bSubscribe )
	{
		if( MESSAGEMAN )
			for( const CStdString &s: m_vsSubscribed )
				MESSAGEMAN->Unsubscribe( this, s );
		m_vsSubscribed.clear();
		return;
	}
	if( m_pHand == nullptr || MESSAGEMAN == nullptr )
		return;
	for( const CStdString &s: m_pHand->m_vsReloadRowMessages )
	{
		MESSAGEMAN->Subscribe( this, s );
		m_vsSubscribed.push_back( s );
	}
}

void OptionRow::LoadNormal( const OptionRowDefinition &def, OptionRowHandler *pHand, bool bFirstItemGoesDown )
{
	m_RowDef = def;
	m_RowType = ROW_NORMAL;
	SubscribeReloadMessages( false );
	m_pHand = pHand;
	SubscribeReloadMessages( true );
	for( std::vector<bool> &v: m_vbSelected )
	{
		v.assign( m_RowDef.choices.size(), false );
		if( m_RowDef.selectType == SELECT_ONE && !v.empty() )
			v[0] = true;
	}
	m_bFirstItemGoesDown = bFirstItemGoesDown;
	if( m_bFirstItemGoesDown )
	{
		m_RowDef.choices.insert( m_RowDef.choices.begin(), "NextRow" );
		for( std::vector<bool> &v: m_vbSelected )
			v.insert( v.begin(), false );
	}
}

BitmapText *OptionRow::MakeItem( const CStdString &sChoice )
{
	BitmapText *pText = new BitmapText;
	pText->LoadFromFont( THEME->GetPath( EC_FONTS, m_sType, "item" ) );
	CStdString s = sChoice;
	GetThemedItemText( s );
	pText->SetText( s );
	pText->RunCommands( ITEMS_ON_COMMAND );
	pText->SetShadowLength( 0 );
	return pText;
}

void OptionRow::LoadExit()
{
	m_RowType = ROW_EXIT;
	m_RowDef.name = "Exit";
	m_RowDef.choices.assign( 1, CStdString() );
	for( std::vector<bool> &v: m_vbSelected )
		v.assign( 1, false );
	BitmapText *pText = MakeItem( "Exit" );
	pText->SetX( ITEMS_LONG_ROW_SHARED_X );
	m_textItems.push_back( pText );
	m_Frame.AddChild( pText );
	for( OptionIcon &icon: m_OptionIcons )
		icon.SetVisible( false );
	m_sprBullet.SetVisible( false );
	m_textTitle.SetVisible( false );
}

void OptionRow::GetThemedItemText( CStdString &sText ) const
{
	if( sText.empty() )
		return;
	const bool bTheme = sText == "NextRow" || sText == "Exit" ||
		( THEME_ITEMS.IsLoaded() && THEME_ITEMS && m_RowDef.bAllowThemeItems );
	if( bTheme )
	{
		// Speed rows offer the players' own speeds, which the theme cannot
		// name in advance.
		const bool bOptional = m_RowDef.name == "Speed";
		if( bOptional )
			CHECKPOINT_M( sText.c_str() );
		sText = CommonMetrics::LocalizeOptionItem( sText, bOptional );
	}
	if( CAPITALIZE_ALL_OPTION_NAMES.IsLoaded() && CAPITALIZE_ALL_OPTION_NAMES )
		sText.MakeUpper();
}

CStdString OptionRow::GetRowTitle() const
{
	CStdString sTitle = m_RowDef.name;
	if( THEME_TITLES.IsLoaded() && THEME_TITLES )
	{
		const CStdString sThemed = THEME->GetMetric( "OptionTitles", m_RowDef.name );
		if( !sThemed.empty() )
			sTitle = sThemed;
	}
	if( !m_RowDef.name.EqualsNoCase( "speed" ) || !SHOW_BPM_IN_SPEED_TITLE.IsLoaded() || !SHOW_BPM_IN_SPEED_TITLE || !GAMESTATE )
		return sTitle;

	Course *pCourse = GAMESTATE->m_pCurCourse;
	if( pCourse != nullptr )
	{
		const PlayerNumber pnMaster = GAMESTATE->m_MasterPlayerNumber == PLAYER_INVALID ? PLAYER_1 : GAMESTATE->m_MasterPlayerNumber;
		const Trail *pTrail = GAMESTATE->m_pCurTrail[pnMaster];
		// No trail chosen yet: nothing to tell the tempo by.
		if( pTrail == nullptr )
			return sTitle;
		if( (int) pTrail->m_vEntries.size() > CommonMetrics::MAX_COURSE_ENTRIES_BEFORE_VARIOUS )
			return sTitle;
	}

	DisplayBpms bpms;
	if( Song *pSong = GAMESTATE->m_pCurSong )
		pSong->GetDisplayBpms( bpms );
	else if( pCourse != nullptr )
	{
		const Style *pStyle = GAMESTATE->GetCurrentStyle();
		Trail *pTrail = pStyle ? pCourse->GetTrail( pStyle->m_StepsType, COURSE_DIFFICULTY_REGULAR ) : nullptr;
		if( pTrail == nullptr )
			return sTitle;
		pTrail->GetDisplayBpms( bpms );
	}
	else
		return sTitle;

	if( bpms.vfBpms.empty() )
		return sTitle;
	if( bpms.IsSecret() )
		return sTitle + " (???)";
	const float fMin = bpms.GetMin(), fMax = bpms.GetMax();
	if( fMin == fMax )
		return sTitle + ssprintf( " (%.0f)", fMin );
	return sTitle + ssprintf( " (%.0f-%.0f)", fMin, fMax );
}

void OptionRow::AfterImportOptions()
{
	if( m_RowDef.bOneChoiceForAllPlayers )
	{
		const PlayerNumber pnMaster = GAMESTATE && GAMESTATE->m_MasterPlayerNumber != PLAYER_INVALID ?
			GAMESTATE->m_MasterPlayerNumber : PLAYER_1;
		for( int p = 0; p < NUM_PLAYERS; ++p )
			m_vbSelected[p] = m_vbSelected[pnMaster];
	}

	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		std::vector<bool> &v = m_vbSelected[p];
		switch( m_RowDef.selectType )
		{
		case SELECT_ONE:
			if( std::find( v.begin(), v.end(), true ) == v.end() )
			{
				// Never the "NextRow" item: the handler would see no choice.
				const size_t iFirst = m_bFirstItemGoesDown ? 1 : 0;
				if( iFirst < v.size() )
					v[iFirst] = true;
			}
			m_iChoiceInRowWithFocus[p] = GetFirstSelection( (PlayerNumber) p, true );
			break;
		case SELECT_MULTIPLE:
		case SELECT_NONE:
			m_iChoiceInRowWithFocus[p] = 0;
			break;
		default:
			FAIL_M( ssprintf( "%i", (int) m_RowDef.selectType ) );
		}
	}

	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( IsHuman( (PlayerNumber) p ) )
			SetOptionIcon( (PlayerNumber) p, CStdString() );

	LayOutItems();

	if( m_textTitle.GetFont() == nullptr )
	{
		m_textTitle.LoadFromFont( THEME->GetPath( EC_FONTS, m_sType, "title" ) );
		m_Frame.AddChild( &m_textTitle );
	}
	m_textTitle.SetText( GetRowTitle() );
	m_textTitle.SetX( LABELS_X );
	m_textTitle.RunCommands( LABELS_ON_COMMAND );
	if( m_sprBullet.GetTexture() == nullptr )
	{
		m_sprBullet.Load( RageTextureID( THEME->GetPath( EC_GRAPHICS, m_sType, "bullet" ) ) );
		m_Frame.AddChild( &m_sprBullet );
	}
	m_sprBullet.SetX( ARROWS_X );

	if( m_bFirstItemGoesDown )
		for( int &i: m_iChoiceInRowWithFocus )
			i = 0;
}

void OptionRow::DeleteItems()
{
	for( BitmapText *p: m_textItems )
	{
		m_Frame.RemoveChild( p );
		delete p;
	}
	m_textItems.clear();
	for( std::vector<OptionsCursor *> &v: m_Underline )
	{
		for( OptionsCursor *p: v )
		{
			m_Frame.RemoveChild( p );
			delete p;
		}
		v.clear();
	}
}

void OptionRow::LayOutItems()
{
	DeleteItems();

	if( m_RowDef.layoutType == LAYOUT_SHOW_ALL_IN_ROW )
	{
		BitmapText *pTest = MakeItem( CStdString() );
		float fX = ITEMS_START_X;
		for( size_t c = 0; c < m_RowDef.choices.size(); ++c )
		{
			CStdString s = m_RowDef.choices[c];
			GetThemedItemText( s );
			pTest->SetText( s );
			fX += pTest->GetZoomedWidth();
			if( c + 1 < m_RowDef.choices.size() )
				fX += ITEMS_GAP_X;
			if( fX > ITEMS_END_X )
			{
				m_RowDef.layoutType = LAYOUT_SHOW_ONE_IN_ROW;
				break;
			}
		}
		delete pTest;
	}

	switch( m_RowDef.layoutType )
	{
	case LAYOUT_SHOW_ALL_IN_ROW:
	{
		float fX = ITEMS_START_X;
		for( const CStdString &sChoice: m_RowDef.choices )
		{
			BitmapText *pText = MakeItem( sChoice );
			const float fWidth = pText->GetZoomedWidth();
			fX += fWidth / 2;
			pText->SetX( fX );
			m_textItems.push_back( pText );
			for( int p = 0; p < NUM_PLAYERS; ++p )
			{
				if( !IsHuman( (PlayerNumber) p ) )
					continue;
				OptionsCursor *pUnderline = new OptionsCursor;
				pUnderline->Load( m_sType, OptionsCursor::underline );
				pUnderline->Set( (PlayerNumber) p );
				pUnderline->SetX( fX );
				pUnderline->SetBarWidth( (int) fWidth );
				m_Underline[p].push_back( pUnderline );
			}
			fX += ITEMS_GAP_X + fWidth / 2;
		}
		break;
	}
	case LAYOUT_SHOW_ONE_IN_ROW:
	{
		for( int p = 0; p < NUM_PLAYERS; ++p )
		{
			if( !IsHuman( (PlayerNumber) p ) )
				continue;
			const int iFocus = m_iChoiceInRowWithFocus[p];
			const bool bValid = iFocus >= 0 && iFocus < (int) m_RowDef.choices.size();
			BitmapText *pText = MakeItem( bValid ? m_RowDef.choices[iFocus] : CStdString() );
			pText->SetX( m_RowDef.bOneChoiceForAllPlayers ? ITEMS_LONG_ROW_SHARED_X : ITEMS_LONG_ROW_X[p] );
			m_textItems.push_back( pText );
			if( m_RowDef.bOneChoiceForAllPlayers )
				break;
		}
		for( int p = 0; p < NUM_PLAYERS; ++p )
		{
			if( !IsHuman( (PlayerNumber) p ) || m_textItems.empty() )
				continue;
			OptionsCursor *pUnderline = new OptionsCursor;
			pUnderline->Load( m_sType, OptionsCursor::underline );
			pUnderline->Set( (PlayerNumber) p );
			int iWidth, iX, iY;
			GetWidthXY( (PlayerNumber) p, 0, iWidth, iX, iY );
			pUnderline->SetX( (float) iX );
			pUnderline->SetBarWidth( iWidth );
			m_Underline[p].push_back( pUnderline );
		}
		break;
	}
	default:
		FAIL_M( ssprintf( "%i", (int) m_RowDef.layoutType ) );
	}

	for( BitmapText *p: m_textItems )
		m_Frame.AddChild( p );
	for( const std::vector<OptionsCursor *> &v: m_Underline )
		for( OptionsCursor *p: v )
			m_Frame.AddChild( p );
}

int OptionRow::OneInRowItem( PlayerNumber pn ) const
{
	const int q = m_RowDef.bOneChoiceForAllPlayers ? 0 : (int) pn;
	return std::min( q, (int) m_textItems.size() - 1 );
}

void OptionRow::UpdateText()
{
	if( m_RowDef.layoutType != LAYOUT_SHOW_ONE_IN_ROW || m_textItems.empty() )
		return;
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		if( !IsHuman( (PlayerNumber) p ) )
			continue;
		const int q = m_RowDef.bOneChoiceForAllPlayers ? 0 : p;
		const int iChoice = m_iChoiceInRowWithFocus[q];
		CStdString s;
		if( iChoice >= 0 && iChoice < (int) m_RowDef.choices.size() )
			s = m_RowDef.choices[iChoice];
		GetThemedItemText( s );
		m_textItems[OneInRowItem( (PlayerNumber) p )]->SetText( s );
	}
}

void OptionRow::SetRowHasFocus( const bool bRowHasFocus[NUM_PLAYERS] )
{
	for( int p = 0; p < NUM_PLAYERS; ++p )
		m_bRowHasFocus[p] = bRowHasFocus[p];
}

void OptionRow::UpdateEnabledDisabled()
{
	bool bAnyFocus = false, bAllFocus = true;
	int iHumans = 0;
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		if( !IsHuman( (PlayerNumber) p ) )
			continue;
		++iHumans;
		bAnyFocus |= m_bRowHasFocus[p];
		bAllFocus &= m_bRowHasFocus[p];
	}
	bAllFocus &= iHumans > 0;
	const bool bEnabled = !m_RowDef.enabledForPlayers.empty();
	const float fTween = TWEEN_SECONDS;

	if( m_Frame.DestTweenState().pos.y != m_fY )
	{
		m_Frame.StopTweening();
		m_Frame.BeginTweening( fTween );
		m_Frame.SetY( m_fY );
	}

	RageColor color = bAnyFocus ? COLOR_SELECTED : bEnabled ? COLOR_NOT_SELECTED : COLOR_DISABLED;
	if( m_bHidden )
		color.a = 0;
	m_sprBullet.SetAllStatesDiffuseColor( color );
	m_textTitle.SetAllStatesDiffuseColor( color );

	switch( m_RowDef.layoutType )
	{
	case LAYOUT_SHOW_ALL_IN_ROW:
		for( BitmapText *p: m_textItems )
		{
			if( SameColor( p->DestTweenState().diffuse[0], color ) )
				continue;
			p->StopTweening();
			p->BeginTweening( fTween );
			p->SetDiffuse( color );
		}
		break;
	case LAYOUT_SHOW_ONE_IN_ROW:
		for( int p = 0; p < NUM_PLAYERS; ++p )
		{
			const PlayerNumber pn = (PlayerNumber) p;
			if( !IsHuman( pn ) || m_textItems.empty() )
				continue;
			RageColor c = m_bRowHasFocus[p] ? COLOR_SELECTED : m_RowDef.IsEnabledForPlayer( pn ) ? COLOR_NOT_SELECTED : COLOR_DISABLED;
			if( m_bHidden )
				c.a = 0;
			BitmapText &text = *m_textItems[OneInRowItem( pn )];
			if( !SameColor( text.DestTweenState().diffuse[0], c ) )
			{
				text.StopTweening();
				text.BeginTweening( fTween );
				text.SetDiffuse( c );
			}
			if( !m_Underline[p].empty() )
			{
				OptionsCursor &ul = *m_Underline[p][0];
				ul.StopTweening();
				ul.BeginTweening( fTween );
				ul.SetDiffuseAlpha( c.a );
			}
		}
		break;
	default:
		FAIL_M( ssprintf( "%i", (int) m_RowDef.layoutType ) );
	}

	if( m_RowType == ROW_EXIT && !m_textItems.empty() )
	{
		if( bAllFocus )
			m_textItems[0]->SetEffectDiffuseShift( 1, COLOR_SELECTED, COLOR_NOT_SELECTED );
		else
			m_textItems[0]->StopEffect();
	}

	if( !SameColor( m_textTitle.DestTweenState().diffuse[0], color ) )
	{
		for( Actor *p: { (Actor *) &m_sprBullet, (Actor *) &m_textTitle } )
		{
			p->StopTweening();
			p->BeginTweening( fTween );
			p->SetDiffuseAlpha( color.a );
		}
	}
}

void OptionRow::PositionUnderlines( PlayerNumber pn )
{
	if( m_RowType == ROW_EXIT )
		return;
	const int q = m_RowDef.bOneChoiceForAllPlayers ? 0 : (int) pn;
	const bool bOneInRow = m_RowDef.layoutType == LAYOUT_SHOW_ONE_IN_ROW;
	std::vector<OptionsCursor *> &vUnderlines = m_Underline[pn];
	const int iNum = bOneInRow ? std::min( 1, (int) vUnderlines.size() ) : (int) vUnderlines.size();
	for( int i = 0; i < iNum; ++i )
	{
		OptionsCursor &ul = *vUnderlines[i];
		const int iChoice = bOneInRow ? m_iChoiceInRowWithFocus[q] : i;
		bool bHidden = iChoice < 0 || iChoice >= (int) m_vbSelected[q].size() || !m_vbSelected[q][iChoice] || m_bHidden;
		int iWidth = 0, iX = 0, iY = 0;
		if( iChoice >= 0 && ( bOneInRow || iChoice < (int) m_textItems.size() ) )
		{
			GetWidthXY( pn, iChoice, iWidth, iX, iY );
			ul.SetAllStatesX( (float) iX );
		}
		ul.SetAllStatesDiffuseColor( WHITE );
		ul.StopTweening();
		ul.BeginTweening( TWEEN_SECONDS );
		ul.SetDiffuseAlpha( bHidden ? 0.0f : 1.0f );
		ul.SetBarWidth( iWidth );
	}
}

void OptionRow::PositionIcons()
{
	if( m_RowType == ROW_EXIT )
		return;
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		OptionIcon &icon = m_OptionIcons[p];
		// A player who is not playing has no options to show: the badge would
		// sit empty where the row began.
		icon.SetVisible( IsHuman( (PlayerNumber) p ) );
		if( !IsHuman( (PlayerNumber) p ) )
			continue;
		icon.SetX( ICONS_X[p] );
		icon.SetDiffuse( RageColor( 1, 1, 1, m_bHidden ? 0.0f : 1.0f ) );
	}
}

void OptionRow::SetOptionIcon( PlayerNumber pn, const CStdString &sText )
{
	m_OptionIcons[pn].Set( pn, sText, false );
}

void OptionRow::SetExitText( const CStdString &sText )
{
	ASSERT( !m_textItems.empty() );
	m_textItems.back()->SetText( sText );
}

BitmapText &OptionRow::GetTextItemForRow( PlayerNumber pn, int iChoiceOnRow )
{
	int iIndex;
	if( m_RowType == ROW_EXIT )
		iIndex = 0;
	else if( m_RowDef.layoutType == LAYOUT_SHOW_ONE_IN_ROW )
		iIndex = m_RowDef.bOneChoiceForAllPlayers || m_textItems.size() == 1 ? 0 : (int) pn;
	else
		iIndex = iChoiceOnRow;
	ASSERT_M( iIndex >= 0 && iIndex < (int) m_textItems.size(), ssprintf( "%i < %i", iIndex, (int) m_textItems.size() ) );
	return *m_textItems[iIndex];
}

void OptionRow::GetWidthXY( PlayerNumber pn, int iChoiceOnRow, int &iWidthOut, int &iXOut, int &iYOut )
{
	BitmapText &text = GetTextItemForRow( pn, iChoiceOnRow );
	iWidthOut = Round( text.GetZoomedWidth() );
	iXOut = Round( text.DestTweenState().pos.x );
	iYOut = Round( m_fY );
}

void OptionRow::SelectOnly( PlayerNumber pn, int iChoice )
{
	std::vector<bool> &v = m_vbSelected[pn];
	if( v.empty() )
		return;
	ASSERT_M( iChoice >= 0 && iChoice < (int) v.size(), ssprintf( "%i < %i", iChoice, (int) v.size() ) );
	v.assign( v.size(), false );
	v[iChoice] = true;
}

void OptionRow::SelectOnlyShared( int iChoice )
{
	for( int p = 0; p < NUM_PLAYERS; ++p )
		SelectOnly( (PlayerNumber) p, iChoice );
}

int OptionRow::GetFirstSelection( PlayerNumber pn, bool bAllowFail ) const
{
	const std::vector<bool> &v = m_vbSelected[pn];
	for( size_t i = 0; i < v.size(); ++i )
		if( v[i] )
			return (int) i;
	ASSERT( bAllowFail );
	return -1;
}

bool OptionRow::GetSelected( PlayerNumber pn, int iChoice ) const
{
	return iChoice >= 0 && iChoice < (int) m_vbSelected[pn].size() && m_vbSelected[pn][iChoice];
}

void OptionRow::SetSelected( PlayerNumber pn, int iChoice, bool b )
{
	ASSERT_M( iChoice >= 0 && iChoice < (int) m_vbSelected[pn].size(), ssprintf( "%i < %i", iChoice, (int) m_vbSelected[pn].size() ) );
	m_vbSelected[pn][iChoice] = b;
}

void OptionRow::SetChoiceInRowWithFocus( PlayerNumber pn, int iChoice )
{
	m_iChoiceInRowWithFocus[pn] = iChoice;
}

void OptionRow::ImportOptions( const std::vector<PlayerNumber> &vpns )
{
	// A handler that found nothing to offer leaves one empty choice; a row
	// without any has nothing to import.
	if( m_pHand == nullptr || m_RowDef.choices.empty() )
		return;
	for( PlayerNumber pn: vpns )
	{
		std::vector<bool> &v = m_vbSelected[pn];
		ASSERT( v.size() == m_RowDef.choices.size() );
		v.assign( v.size(), false );
		if( m_bFirstItemGoesDown )
			v.erase( v.begin() );
	}
	OptionRowDefinition def = m_RowDef;
	if( m_bFirstItemGoesDown )
		def.choices.erase( def.choices.begin() );
	m_pHand->ImportOption( def, vpns, m_vbSelected );
	for( PlayerNumber pn: vpns )
	{
		std::vector<bool> &v = m_vbSelected[pn];
		if( m_bFirstItemGoesDown )
			v.insert( v.begin(), false );
		// A handler that selected nothing in a one-of row gets its first
		// choice, as a first layout would give it.
		const size_t iFirst = m_bFirstItemGoesDown ? 1 : 0;
		if( m_RowDef.selectType == SELECT_ONE && iFirst < v.size() && std::find( v.begin(), v.end(), true ) == v.end() )
			v[iFirst] = true;
		VerifySelected( m_RowDef.selectType, v, m_RowDef.name );
	}
}

int OptionRow::ExportOptions( const std::vector<PlayerNumber> &vpns, const bool bRowHasFocus[NUM_PLAYERS] )
{
	if( m_pHand == nullptr || m_RowDef.choices.empty() )
		return 0;
	// The choice a SelectNone row exports: the one under the cursor, less
	// the "NextRow" item; -1 for none.
	int iPressed[NUM_PLAYERS] = { -1, -1 };
	for( PlayerNumber pn: vpns )
	{
		std::vector<bool> &v = m_vbSelected[pn];
		VerifySelected( m_RowDef.selectType, v, m_RowDef.name );
		ASSERT( v.size() == m_RowDef.choices.size() );
		if( m_bFirstItemGoesDown )
			v.erase( v.begin() );
		if( m_RowDef.selectType == SELECT_NONE && bRowHasFocus[pn] )
		{
			const int iChoice = m_iChoiceInRowWithFocus[pn] - ( m_bFirstItemGoesDown ? 1 : 0 );
			if( iChoice >= 0 && iChoice < (int) v.size() )
			{
				v[iChoice] = true;
				iPressed[pn] = iChoice;
			}
		}
	}
	OptionRowDefinition def = m_RowDef;
	if( m_bFirstItemGoesDown )
		def.choices.erase( def.choices.begin() );
	const int iMask = m_pHand->ExportOption( def, vpns, m_vbSelected );
	for( PlayerNumber pn: vpns )
	{
		std::vector<bool> &v = m_vbSelected[pn];
		if( iPressed[pn] != -1 )
			v[iPressed[pn]] = false;
		if( m_bFirstItemGoesDown )
			v.insert( v.begin(), false );
	}
	return iMask;
}

void OptionRow::Reload()
{
	if( m_RowType == ROW_EXIT || m_pHand == nullptr )
		return;
	const std::vector<CStdString> vsOldChoices = m_RowDef.choices;
	const LayoutType oldLayout = m_RowDef.layoutType;
	m_pHand->Reload( m_RowDef );
	if( m_RowDef.choices.empty() )
		OptionRowHandlerUtil::MakeEmptyRow( m_RowDef, m_RowDef.name );
	if( m_bFirstItemGoesDown )
		m_RowDef.choices.insert( m_RowDef.choices.begin(), "NextRow" );
	for( std::vector<bool> &v: m_vbSelected )
		v.resize( m_RowDef.choices.size(), false );

	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		const PlayerNumber pn = (PlayerNumber) p;
		if( !IsHuman( pn ) )
			continue;
		switch( m_RowDef.selectType )
		{
		case SELECT_ONE:
			// The selected choice fell off a shorter list: take the first.
			if( GetFirstSelection( pn, true ) == -1 )
				SelectOnly( pn, m_bFirstItemGoesDown && m_RowDef.choices.size() > 1 ? 1 : 0 );
			m_iChoiceInRowWithFocus[p] = GetFirstSelection( pn, false );
			break;
		case SELECT_MULTIPLE:
		case SELECT_NONE:
			m_iChoiceInRowWithFocus[p] = std::clamp( m_iChoiceInRowWithFocus[p], 0, (int) m_RowDef.choices.size() - 1 );
			break;
		default:
			FAIL_M( ssprintf( "%i", (int) m_RowDef.selectType ) );
		}
	}

	// The items were laid out for the old choices: a changed list is laid
	// out again, an unchanged one keeps its layout.
	if( m_RowDef.choices != vsOldChoices && !m_textItems.empty() )
		LayOutItems();
	else
		m_RowDef.layoutType = oldLayout;

	UpdateEnabledDisabled();
	UpdateText();
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( IsHuman( (PlayerNumber) p ) )
			PositionUnderlines( (PlayerNumber) p );
}

void OptionRow::HandleMessage( const CStdString &sMessage )
{
	Reload();
}

void OptionRow::DetachHandler()
{
	SubscribeReloadMessages( false );
	m_pHand = nullptr;
}

void OptionRow::Clear()
{
	ASSERT( m_pHand == nullptr );
	m_Frame.RemoveAllChildren();
	DeleteItems();
	for( std::vector<bool> &v: m_vbSelected )
		v.clear();
	m_bFirstItemGoesDown = false;
	for( bool &b: m_bRowHasFocus )
		b = false;
	for( int &i: m_iChoiceInRowWithFocus )
		i = 0;
}
