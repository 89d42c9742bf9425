<?xml version="1.0" encoding="UTF-8" ?>
<!-- Shows the machine's Catalog.xml (its songs and courses) as a web page. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:include href="Common.xsl"/>
<xsl:output method="html" encoding="UTF-8"/>

<xsl:template match="/">
	<html>
		<xsl:call-template name="PageHead">
			<xsl:with-param name="title" select="'Catalog'"/>
		</xsl:call-template>
		<body>
			<h1>Catalog</h1>
			<h2>Songs</h2>
			<table>
				<tr><th>Folder</th><th>Title</th><th>Artist</th></tr>
				<xsl:for-each select="//Songs/Song">
					<tr><td><xsl:value-of select="@Dir"/></td><td><xsl:value-of select="MainTitle"/></td><td><xsl:value-of select="Artist"/></td></tr>
				</xsl:for-each>
			</table>
			<h2>Courses</h2>
			<table>
				<tr><th>Course</th><th>Title</th></tr>
				<xsl:for-each select="//Courses/Course">
					<tr><td><xsl:value-of select="@Path"/></td><td><xsl:value-of select="MainTitle"/></td></tr>
				</xsl:for-each>
			</table>
		</body>
	</html>
</xsl:template>

</xsl:stylesheet>
