"en:Gilded"
160,120
18,18
TRANSMSK
